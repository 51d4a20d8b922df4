#include "ground/PlatformBridge.h"

#include <utility>

#include "base/Log.h"

namespace {

MessageBoxPresenter& presenter() {
    static MessageBoxPresenter s_presenter;
    return s_presenter;
}

} // namespace

void popMessageBox(const std::string& text) {
    tessel::log("message box: %s", text.c_str());
    if (presenter()) {
        presenter()(text);
    }
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter next) {
    return std::exchange(presenter(), std::move(next));
}
