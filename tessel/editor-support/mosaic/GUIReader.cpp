#include "editor-support/mosaic/GUIReader.h"

#include <new>

namespace mosaic {

GUIReader* GUIReader::getInstance() {
    static GUIReader* s_instance = new (std::nothrow) GUIReader();
    return s_instance;
}

} // namespace mosaic
