// The gallery: every screen of the game opened over a fresh, a mid-game and a rich save, in one
// process, each checked by the layout check and kept as a picture in the build's "gallery" folder with
// a contact sheet of them all. The suite is a ratchet: a finding that neither the allow-list (what is
// right as the screen is laid out, with the reason) nor the pending list (known defects still to
// mend) holds fails it, and so does a pending entry that no longer occurs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/TextJoin.h"
#include "gallery/GalleryDriver.h"
#include "layoutcheck/FindingList.h"

using namespace tessel::layoutcheck;

namespace {

class Gallery : public GalleryDriver {};

// The pictures and findings of an earlier run go: a screen that is no longer shot leaves no picture.
// Only what the gallery writes is removed (the folder may be one of the caller's, TESSEL_GALLERY_DIR).
void clearEarlierRun(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" || name == "findings.txt" ||
            name == "findings-explained.txt") {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

TEST_F(Gallery, EveryScreenInThreeGamesLooksRight) {
    const auto began = std::chrono::steady_clock::now();
    clearEarlierRun(outputFolder());
    bool first = true;
    for (const GallerySave& save : gallerySaves()) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        playSave(save);
    }
    endGame();
    const std::string folder = outputFolder();
    sheet().compose().writePng(folder + "contact-sheet.png");
    std::ofstream(folder + "findings.txt") << listLinesOf(findings());
    {
        std::ofstream details(folder + "findings-explained.txt");
        for (const Finding& finding : findings()) {
            details << finding.describe() << "\n";
        }
    }
    std::printf("gallery: %zu pictures, %zu findings, in %s (%.1f s)\n", sheet().size(), findings().size(),
                folder.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());

    FindingList allowed, pending;
    std::string error;
    ASSERT_TRUE(allowed.read(tessel::joinText(TESSEL_GALLERY_LISTS, "/allowed.txt"), true, &error)) << error;
    ASSERT_TRUE(pending.read(tessel::joinText(TESSEL_GALLERY_LISTS, "/pending.txt"), false, &error)) << error;
    const Ratchet ratchet = Ratchet::of(findings(), allowed, pending);
    for (const Finding& finding : ratchet.unexpected) {
        ADD_FAILURE() << "a finding in neither list: " << finding.describe();
    }
    for (const ListEntry& entry : ratchet.mended) {
        ADD_FAILURE() << "pending.txt:" << entry.line << " no longer occurs: take it out: " << entry.text();
    }
    for (const ListEntry& entry : ratchet.unusedAllowed) {
        std::printf("gallery: allowed.txt:%d matched nothing this run: %s\n", entry.line,
                    entry.text().c_str());
    }
}

} // namespace
