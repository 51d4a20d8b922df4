#include "platform/SAXParser.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SAXDelegator.h"

namespace tessel {

// The tinyxml2 visitor behind SAXParser::parse: turns element starts, element ends and texts into calls
// on the parser; declarations, comments and unknown nodes produce none.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }

    bool VisitEnter(const tinyxml2::XMLElement& element,
                    const tinyxml2::XMLAttribute* firstAttribute) override {
        _attributes.clear();
        for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute != nullptr;
             attribute = attribute->Next()) {
            _attributes.push_back(attribute->Name());
            _attributes.push_back(attribute->Value());
        }
        _attributes.push_back(nullptr);
        _parser->startElement(element.Value(), _attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        _parser->endElement(element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }

    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        _parser->textHandler(value, static_cast<int>(std::strlen(value)));
        return true;
    }

    bool Visit(const tinyxml2::XMLComment&) override { return true; }
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

private:
    SAXParser* _parser;
    // Reused between elements; each list is only valid during its startElement call.
    std::vector<const char*> _attributes;
};

bool SAXParser::init(const char* /*encoding*/) {
    return true;
}

void SAXParser::setDelegator(SAXDelegator* delegator) {
    _delegator = delegator;
}

bool SAXParser::parse(const char* xmlData, size_t dataLength) {
    if (xmlData == nullptr || dataLength == 0) {
        log("saxparser: no XML text to parse");
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // tinyxml2 empties the document when the text is malformed, so nothing half-read is ever walked.
    if (document.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS) {
        log("saxparser: malformed XML (%s at line %d)", document.ErrorName(), document.ErrorLineNum());
        return false;
    }
    // tinyxml2 accepts a document of bare text; without an element it is not XML either.
    if (document.RootElement() == nullptr) {
        log("saxparser: malformed XML (no root element)");
        return false;
    }
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

bool SAXParser::parse(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) {
        return false;
    }
    const Data data = files->getDataFromFile(filename);
    if (data.isNull()) {
        return false;
    }
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

void SAXParser::startElement(const char* name, const char** attributes) {
    if (_delegator != nullptr) {
        _delegator->startElement(this, name, attributes);
    }
}

void SAXParser::endElement(const char* name) {
    if (_delegator != nullptr) {
        _delegator->endElement(this, name);
    }
}

void SAXParser::textHandler(const char* text, int length) {
    if (_delegator != nullptr) {
        _delegator->textHandler(this, text, length);
    }
}

} // namespace tessel
