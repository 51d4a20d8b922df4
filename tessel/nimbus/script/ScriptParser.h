// Turns the tokens of one script into a parse tree of statements and brace blocks; it knows only the
// statement words "import" and "set".
#pragma once

#include "nimbus/script/NBConcreteNode.h"
#include "nimbus/script/NBScriptToken.h"

namespace tessel {

class ScriptParser {
public:
    /// Makes the nodes of `tokens` in `tree` and appends the top-level ones to its list. Never stops early:
    /// malformed input prints its message on standard output and parsing goes on; nothing past the last token
    /// is read. A block opened deeper than kNBScriptMaxBlockDepth is left out with its statement, up to its
    /// closing brace, with a log line. The nodes view the tokens' texts and file, so the tokens must outlive
    /// them.
    void parse(const NBScriptTokenList& tokens, NBConcreteTree* tree) const;
};

} // namespace tessel
