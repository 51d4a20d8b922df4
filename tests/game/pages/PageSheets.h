// The sheets the loading scene puts in the frame cache that the pages draw from: their frames, the
// characters' figures and the weapon pictures that dress them.
#pragma once

#include "2d/SpriteFrameCache.h"

inline void loadPageSheets() {
    for (const char* sheet :
         {"ui/mainui.plist", "ui/comui.plist", "ui/wenponui.plist", "ui/skillicon.plist", "ui/wupui.plist",
          "ui/newstoreui.plist", "ui/comitems.plist", "roles/tor/tor0.plist", "roles/hap/hap0.plist",
          "roles/sil/sil0.plist", "roles/ruk/ruk0.plist", "roles/zhuangbei/zhuangbei0.plist"}) {
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}
