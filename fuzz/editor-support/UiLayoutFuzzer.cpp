// Older UI layout documents through the widget-layout reader, headless: bytes that read as a binary layout
// tree are built with createWidgetFromBinary, any other bytes as JSON text with createWidgetFromJson, both
// with their animation sections. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/ActionManagerEx.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "editor-support/mosaic/GUIReader.h"
#include "editor-support/mosaic/WidgetPropertiesReader0300.h"
#include "ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const bool s_ready = [] {
        tessel::Director::getInstance();
        tessel::LytLoader::getInstance();
        mosaic::GUIReader::getInstance();
        return true;
    }();
    (void)s_ready;
    mosaic::WidgetPropertiesReader0300 reader;
    tessel::ui::Widget* root = nullptr;
    mosaic::BinaryJsonReader tree;
    if (tree.readBuffer(bytes, size)) {
        root = reader.createWidgetFromBinary(&tree, tree.getRootNode(), "fuzz.json");
    } else {
        rapidjson::Document document;
        const std::string text(reinterpret_cast<const char*>(bytes), size);
        document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        if (!document.HasParseError()) {
            root = reader.createWidgetFromJson(document, "", "fuzz.json");
        }
    }
    if (root) {
        volatile size_t count = root->getChildrenCount();
        (void)count;
    }
    // The actions point at widgets the pool frees next: the document's entry is emptied first.
    rapidjson::Document empty;
    empty.SetObject();
    mosaic::ActionManagerEx::getInstance()->loadFromJson("fuzz.json", empty, nullptr);
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
