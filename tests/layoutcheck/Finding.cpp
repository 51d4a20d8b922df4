/*
 * Maps rules to their list names and back by way of one table, and joins a finding's fields into
 * its identity line and its message.
 */
#include "layoutcheck/Finding.h"

#include <iterator>

#include "base/TextJoin.h"

namespace tessel::layoutcheck {

namespace {

// Indexed by the value of Rule, so the order must follow the enum: the assertion below catches a
// missing name, not two swapped ones.
constexpr const char* kRuleNames[] = {"inside", "apart", "opaque", "legible", "language", "opens"};
static_assert(std::size(kRuleNames) == size_t(Rule::Opens) + 1, "a name for every rule");

} // namespace

const char* ruleName(Rule rule) {
    return kRuleNames[size_t(rule)];
}

// An unknown name leaves `outRule` as it was.
bool ruleOfName(const std::string& name, Rule* outRule) {
    for (size_t i = 0; i < std::size(kRuleNames); ++i) {
        if (name == kRuleNames[i]) {
            *outRule = Rule(i);
            return true;
        }
    }
    return false;
}

std::string Finding::key() const {
    return joinText(screen, " | ", save, " | ", ruleName(rule), " | ", path);
}

std::string Finding::describe() const {
    return detail.empty() ? key() : joinText(key(), "  (", detail, ")");
}

} // namespace tessel::layoutcheck
