/*
 * Turns the text of a play script into a list of steps or a single error message. load reads the
 * file and passes its text to parse, which drops comments, splits each line into words and has
 * parseWords fill one step from them. The reason for a refusal comes back through outWhy, and
 * parse puts the line number before it. Numbers, ranges and key names are checked here, before any
 * step runs, and after an error in a line the list is left empty.
 */
#include "PlayScript.h"
#include "base/TextJoin.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// PlayRunner.cpp's keyCode has its own table of these names; a key added here needs its code
// there.
const char* const kKeyNames[] = {"back",      "menu", "escape", "enter", "tab", "space",
                                 "backspace", "left", "right",  "up",    "down"};

// The whole word must be a finite number: "12px" stops short of its end, and "inf" and "nan",
// which strtod accepts, are refused by isfinite. outValue is left alone on failure.
bool parseNumber(const std::string& word, double* outValue) {
    if (word.empty()) {
        return false;
    }
    // strtod sets errno when a value is out of range but does not clear it on success, so an old
    // error would spoil a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) {
        return false;
    }
    *outValue = value;
    return true;
}

// A point's two words; false with the reason in outWhy.
bool parsePoint(const std::string& xWord, const std::string& yWord, float* outX, float* outY,
                std::string* outWhy) {
    double x = 0.0;
    double y = 0.0;
    if (!parseNumber(xWord, &x) || !parseNumber(yWord, &y)) {
        *outWhy = tessel::joinText("a point needs two numbers, not '", xWord, " ", yWord, "'");
        return false;
    }
    // The edges belong to the view. The height is held only to the largest allowed;
    // PlayRunner::touch compares the point with the real view.
    if (x < 0.0 || x > PlayScript::kDesignWidth || y < 0.0 || y > PlayScript::kMaxDesignHeight) {
        *outWhy = tessel::joinText("the point (", xWord, ", ", yWord, ") is outside the view");
        return false;
    }
    *outX = float(x);
    *outY = float(y);
    return true;
}

// outSeconds may already hold the refused number when this returns false, so it counts only on
// true.
bool parseSeconds(const std::string& word, double* outSeconds, std::string* outWhy) {
    if (!parseNumber(word, outSeconds) || *outSeconds < 0.0) {
        *outWhy = tessel::joinText("'", word, "' is no number of seconds");
        return false;
    }
    // The 600 in the message is written out by hand and has to change along with kMaxSeconds.
    if (*outSeconds > PlayScript::kMaxSeconds) {
        *outWhy = word + " s is past the bound of 600 s";
        return false;
    }
    return true;
}

// One line's words into a step; false with the reason in outWhy.
bool parseWords(const std::vector<std::string>& words, PlayStep* step, std::string* outWhy) {
    // Needs at least one word; parse skips the lines that have none.
    const std::string& command = words[0];
    const size_t arguments = words.size() - 1;
    // The count must match exactly. Each command calls this before it touches words[1] and beyond,
    // which might not exist otherwise.
    auto needs = [&](size_t count, const char* shape) {
        if (arguments != count) {
            *outWhy = command + " takes " + shape;
            return false;
        }
        return true;
    };
    using Kind = PlayStep::Kind;
    if (command == "wait") {
        step->kind = Kind::Wait;
        return needs(1, "SECONDS") && parseSeconds(words[1], &step->seconds, outWhy);
    }
    if (command == "frames") {
        step->kind = Kind::Frames;
        if (!needs(1, "N")) {
            return false;
        }
        double count = 0.0;
        // Read as a double and then held to whole numbers: "2.5" differs from its floor of 2 and
        // is refused, while "1e2" passes as 100.
        if (!parseNumber(words[1], &count) || count < 0.0 || count != std::floor(count)) {
            *outWhy = tessel::joinText("'", words[1], "' is no count of frames");
            return false;
        }
        // Bounded before the cast, since turning a double too large for a long into one is
        // undefined. The 36000 in the message must follow kMaxFrames.
        if (count > double(PlayScript::kMaxFrames)) {
            *outWhy = words[1] + " frames is past the bound of 36000";
            return false;
        }
        step->frames = long(count);
        return true;
    }
    if (command == "tap") {
        step->kind = Kind::Tap;
        return needs(2, "X Y") && parsePoint(words[1], words[2], &step->x1, &step->y1, outWhy);
    }
    if (command == "drag") {
        step->kind = Kind::Drag;
        // The chain stops at the first thing wrong, so outWhy tells of the leftmost bad argument.
        if (!needs(5, "X1 Y1 X2 Y2 SECONDS") ||
            !parsePoint(words[1], words[2], &step->x1, &step->y1, outWhy) ||
            !parsePoint(words[3], words[4], &step->x2, &step->y2, outWhy) ||
            !parseSeconds(words[5], &step->seconds, outWhy)) {
            return false;
        }
        return true;
    }
    if (command == "key") {
        step->kind = Kind::Key;
        if (!needs(1, "NAME")) {
            return false;
        }
        if (!PlayScript::isKeyName(words[1])) {
            *outWhy = tessel::joinText("no key is named '", words[1], "'");
            return false;
        }
        step->text = words[1];
        return true;
    }
    // The commands of one word of text: the class, the path or the file they name.
    const struct {
        const char* name;
        Kind kind;
        const char* shape;
    } oneWord[] = {
        {"expect-scene", Kind::ExpectScene, "CLASS"},      {"expect-node", Kind::ExpectNode, "PATH"},
        {"expect-no-node", Kind::ExpectNoNode, "PATH"},    {"expect-layer", Kind::ExpectLayer, "CLASS"},
        {"expect-no-layer", Kind::ExpectNoLayer, "CLASS"}, {"screenshot", Kind::Screenshot, "FILE"},
    };
    // A new command of this kind needs a row above and a case in PlayRunner::runStep. Its text is
    // a single word: "screenshot a b.png" has two arguments and is refused.
    for (const auto& entry : oneWord) {
        if (command == entry.name) {
            step->kind = entry.kind;
            if (!needs(1, entry.shape)) {
                return false;
            }
            step->text = words[1];
            return true;
        }
    }
    if (command == "quit") {
        step->kind = Kind::Quit;
        return needs(0, "nothing");
    }
    *outWhy = tessel::joinText("unknown command '", command, "'");
    return false;
}

} // namespace

bool PlayScript::isKeyName(const std::string& name) {
    for (const char* known : kKeyNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

bool PlayScript::parse(const std::string& text, PlayScript* outScript, std::string* outError) {
    outScript->steps.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in a message is the line's place
        // in the file.
        ++number;
        // A # cuts the line wherever it stands, even inside a word, so no name or path in a script
        // can contain one.
        const size_t comment = line.find('#');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        std::istringstream wordStream(line);
        // Splits at any white space, which includes the carriage return that lines from a Windows
        // editor end with.
        const std::vector<std::string> words{std::istream_iterator<std::string>(wordStream),
                                             std::istream_iterator<std::string>()};
        if (words.empty()) {
            continue;
        }
        PlayStep step;
        step.line = number;
        std::string why;
        if (!parseWords(words, &step, &why)) {
            *outError = tessel::joinText("line ", number, ": ", why);
            // The steps read before the bad line go as well, so that half a script cannot be run.
            outScript->steps.clear();
            return false;
        }
        outScript->steps.push_back(std::move(step));
    }
    // A text of only blanks and comments is no error: it gives no steps, and PlayRunner then
    // finishes on its first frame.
    return true;
}

bool PlayScript::load(const std::string& path, PlayScript* outScript, std::string* outError) {
    std::error_code error;
    std::ifstream file;
    // A folder or a device opens but is no script; reading one would fail half-way or never end.
    if (std::filesystem::is_regular_file(path, error)) {
        file.open(path, std::ios::binary);
    }
    if (!file.is_open()) {
        *outError = "cannot read the script";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (text.find('\0') != std::string::npos) {
        *outError = "the script holds a zero byte: not a text file";
        return false;
    }
    return parse(text, outScript, outError);
}
