// One picture of many: each shot shrunk to a thumbnail in a grid, its name written under it, so that a
// person sees every screen of a run at a glance.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "layoutcheck/Picture.h"

namespace tessel::layoutcheck {

class ContactSheet {
public:
    static constexpr int kCaptionPixels = 16;
    static constexpr int kGapPixels = 6;

    /// `columns` thumbnails a row, each its shot shrunk `factor` times.
    ContactSheet(int columns, int factor) : _columns(columns), _factor(factor) {}

    void add(const std::string& caption, const Picture& shot);
    size_t size() const { return _shots.size(); }
    /// The sheet, captions drawn in the system's sans font through the engine's labels; an empty
    /// picture without shots. Main thread, GL current, a GL view set.
    Picture compose() const;

private:
    int _columns;
    int _factor;
    std::vector<std::pair<std::string, Picture>> _shots;
};

} // namespace tessel::layoutcheck
