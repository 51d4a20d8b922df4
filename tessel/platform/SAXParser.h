// An event-style XML reader: parses a whole text with tinyxml2, then walks the document and reports each
// element start, element end and text to a SAXDelegator.
#pragma once

#include <cstddef>
#include <string>

namespace tessel {

class SAXDelegator;

class SAXParser {
public:
    SAXParser() = default;

    /// Always true; the encoding is not used (tinyxml2 reads UTF-8).
    bool init(const char* encoding);

    /// The delegator that receives the callbacks; not owned.
    void setDelegator(SAXDelegator* delegator);

    /// Parses the text and, when it is well-formed XML, walks it in document order. False, with a log
    /// line and no callback, for no bytes or malformed XML (the walk needs a whole document).
    bool parse(const char* xmlData, size_t dataLength);

    /// Reads the file through the file utilities and parses its bytes. False, with no callback, when it
    /// cannot be read or is empty.
    bool parse(const std::string& filename);

    /// Delivery to the delegator; the walk of the document calls these. A null delegator drops them.
    void startElement(const char* name, const char** attributes);
    void endElement(const char* name);
    void textHandler(const char* text, int length);

private:
    SAXDelegator* _delegator = nullptr;
};

} // namespace tessel
