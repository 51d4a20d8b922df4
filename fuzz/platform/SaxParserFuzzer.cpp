// libFuzzer target over the SAX parser: tinyxml2's parse and the walk that reports to the delegator.
#include <cstdint>
#include <cstring>

#include "platform/SAXDelegator.h"
#include "platform/SAXParser.h"

namespace {

// Reads every string it is handed, so a dangling pointer or a wrong length shows under ASan.
class TouchingDelegator : public tessel::SAXDelegator {
public:
    void startElement(void*, const char* name, const char** attributes) override {
        _sum += std::strlen(name);
        for (int i = 0; attributes[i] != nullptr; ++i) {
            _sum += std::strlen(attributes[i]);
        }
    }
    void endElement(void*, const char* name) override { _sum += std::strlen(name); }
    void textHandler(void*, const char* text, int length) override {
        for (int i = 0; i < length; ++i) {
            _sum += static_cast<unsigned char>(text[i]);
        }
    }

private:
    size_t _sum = 0;

public:
    size_t sum() const { return _sum; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TouchingDelegator delegator;
    tessel::SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&delegator);
    parser.parse(reinterpret_cast<const char*>(data), size);
    volatile size_t sink = delegator.sum();
    (void)sink;
    return 0;
}
