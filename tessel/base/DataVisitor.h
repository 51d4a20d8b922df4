// Double dispatch over the three legacy container kinds. Nothing in the engine implements it; it is kept
// for code that walks a loaded __Dictionary tree.
#pragma once

namespace tessel {

class __String;
class __Array;
class __Dictionary;

class DataVisitor {
public:
    virtual ~DataVisitor() = default;

    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Array* value) = 0;
    virtual void visit(const __Dictionary* value) = 0;
};

} // namespace tessel
