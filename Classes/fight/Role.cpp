#include "fight/Role.h"

#include <new>

Role* Role::create() {
    auto* role = new (std::nothrow) Role();
    if (role && role->init()) {
        role->autorelease();
        return role;
    }
    delete role;
    return nullptr;
}

void Role::showDialog(const std::string& textKey, int /*mode*/) {
    if (_hasDialog) {
        return;
    }
    _hasDialog = true;
    _dialogText = textKey;
}

void Role::hideDialog() {
    _hasDialog = false;
    _dialogText.clear();
}
