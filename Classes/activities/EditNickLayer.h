// The nickname editor: the player's nickname and head picture, shown by the endless mode and sent with
// the ranking entry. Modal; the endless-mode screen adds it at z-order 10, on a first visit with its
// close button hidden so that a name must be confirmed.
#pragma once

#include <string>

#include "2d/Layer.h"

namespace tessel::ui {
class Button;
class TextField;
} // namespace tessel::ui

class EditNickLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/rankui_personInfo_layer.lyt";
    static constexpr int kHeads = 6;
    static constexpr int kMaxLength = 10;
    /// How far the dialog moves up while the keyboard is attached.
    static constexpr float kKeyboardLift = 160.0f;
    static constexpr int kForbiddenToast = 2;

    static EditNickLayer* create();

    virtual tessel::ui::Button* getCloseButton() const { return _closeButton; }
    /// Marks the selected head and puts the saved nickname back into the name field.
    void refreshHeads();
    void update(float delta) override;

    int selectedHead() const { return _selectedHead; }
    tessel::Node* layout() const { return _root; }
    tessel::ui::TextField* nameField() const { return _nameField; }

private:
    EditNickLayer() = default;
    bool init() override;
    void confirm();
    void onKeyboard(int event);

    tessel::ui::Button* _closeButton = nullptr;
    tessel::Node* _root = nullptr;
    tessel::ui::TextField* _nameField = nullptr;
    int _selectedHead = 0;
    std::string _savedNick;
};
