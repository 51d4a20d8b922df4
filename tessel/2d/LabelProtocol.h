// Nodes that show a text: the character-map label, and the labels and text widgets over it.
#pragma once

#include <string>

namespace tessel {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;

    /// Replaces the text (bytes; UTF-8 where the label supports it) and rebuilds what shows it.
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace tessel
