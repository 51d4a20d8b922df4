/*
 * Turns each usage report into one tab-separated line, its texts cleaned by oneLine, and has
 * append open, extend and close the log for it, so no state is kept between reports.
 */
#include "ground/AnalyticsBridge.h"

#include <cstdio>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"

namespace {

std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
        // there, compare below 0x20 and be blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return out;
}

// A line whose file cannot be opened is dropped after the log entry; the callers are not told.
void append(const std::string& line) {
    const std::string path = tessel::FileUtils::getInstance()->getWritablePath() + AnalyticsBridge::kLogFile;
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        tessel::log("analytics: cannot append to '%s'", path.c_str());
        return;
    }
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

// %g keeps six significant digits: 0.50 becomes "0.5" and 1234567 becomes "1.23457e+06".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

} // namespace

namespace AnalyticsBridge {

void event(const std::string& eventId, const std::string& label) {
    append(tessel::joinText("event\t", oneLine(eventId), "\t", oneLine(label)));
}

void buy(const std::string& item, int amount, double price) {
    append(tessel::joinText("buy\t", oneLine(item), "\t", amount, "\t", number(price)));
}

void use(const std::string& item, int amount, double price) {
    append(tessel::joinText("use\t", oneLine(item), "\t", amount, "\t", number(price)));
}

void beginPage(const std::string& name) {
    append(tessel::joinText("page_begin\t", oneLine(name)));
}

void endPage(const std::string& name) {
    append(tessel::joinText("page_end\t", oneLine(name)));
}

} // namespace AnalyticsBridge
