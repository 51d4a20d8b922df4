// The callbacks of the event-style XML reader (SAXParser).
#pragma once

namespace tessel {

/// Receives the elements and texts of a document in document order. The context is the SAXParser that
/// calls; every string belongs to the parsed document and is valid only during the call.
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;

    /// An element starts. attributes: names and values alternating in document order, ended by a null
    /// pointer (an element without attributes gives just the null pointer).
    virtual void startElement(void* context, const char* name, const char** attributes) = 0;

    /// The element ends.
    virtual void endElement(void* context, const char* name) = 0;

    /// A text with its entities resolved; length in bytes.
    virtual void textHandler(void* context, const char* text, int length) = 0;
};

} // namespace tessel
