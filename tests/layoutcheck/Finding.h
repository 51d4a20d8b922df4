// What the layout check found on one screen: the rule it breaks, where (the screen, the save it was
// opened over and the node path) and the values that explain it.
#pragma once

#include <string>

namespace tessel::layoutcheck {

enum class Rule {
    /// A label's drawn text leaves the design view or the box of the nearest ancestor that draws a
    /// background, or runs over the edge of another picture it is laid over.
    Inside,
    /// Two labels overlap, or two buttons of which neither holds the other.
    Apart,
    /// A page laid over the whole view lets a bright pattern under it show at all, or a modal lets it
    /// show at full strength (its dimmed backdrop may show it dimmed).
    Opaque,
    /// A label's colour against the pixels around its glyphs is below 3:1.
    Legible,
    /// A label shows a character outside the scripts of the strings table's language.
    Language,
    /// The screen did not open, or lacks a node the check needs.
    Opens,
};

/// "inside", "apart", "opaque", "legible", "language", "opens".
const char* ruleName(Rule rule);
/// The rule of a name; false for an unknown one.
bool ruleOfName(const std::string& name, Rule* outRule);

struct Finding {
    Rule rule = Rule::Opens;
    std::string screen;
    std::string save;
    /// Node names from the checked root, "/" between them ("a + b" for the two of a pair).
    std::string path;
    /// Values for a person (boxes, colours, ratios); not part of the finding's identity.
    std::string detail;

    /// "screen | save | rule | path": the identity the allow-list and the pending list match.
    std::string key() const;
    /// The key and the detail, for a failure message.
    std::string describe() const;
};

} // namespace tessel::layoutcheck
