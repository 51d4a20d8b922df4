// A 500-node screen of mixed widgets loaded from memory through the layout loader and every widget
// reader, on the 640 x 960 headless surface (textures need a context), beside the loader's floor:
// verifying the same bytes and walking every table the readers read into locals, building nothing.
//
// The screen: a root panel holding 7 nine-slice panels of 63 widgets each (16 buttons with a TrueType
// title, 16 texts, 16 image views, 15 sprites) and a vertical list of 50 image-view items: 500 nodes.
// The options tables are written from the editor's XML by the readers' own writers. The pictures come
// from two generated sheets: "ui" (panel and button frames) and "icons" (image views and sprites), both
// named by the file, so the loader adds them before building the nodes.
//
// First argument: the screen (0 the mixed one) or a screen of one class, a root panel holding 499 nodes
// of it (the list case: 10 lists of 49 image-view items), for the time per node by class. Second
// argument: 0 with the sheets cached (they stay in the frame and texture caches between loads), 1 cold
// (both sheets and their textures dropped after every load, so each load parses the property lists,
// decodes the PNGs and uploads them). The font atlas is filled once before timing in both.
//
// Each iteration's load is timed alone (manual time, wall clock); the counters come from the thread's CPU
// time of the same span, steadier on a shared machine: the median per node and, for the load cases, its
// ratio to the floor of the same screen, which runs first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>
#include <time.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/FlatBuffersSerializer.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "support/LytFileBuilder.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace {

using namespace mosaic::lyt;
using Clock = std::chrono::steady_clock;
using NodeOffset = tessel::test::LytFileBuilder::NodeOffset;

// Builds layout files for seven screens and times two things on them: loading into nodes, and
// verifying and walking the bytes. ScreenWriter makes editor XML for a node, hands it to that
// class's reader for an options table and joins the tables bottom-up; screenBytes keeps the
// finished bytes with their node count. Both benchmarks call ready before asking for bytes, since
// the scene and the readers have to exist first. The floor leaves its median in s_floorMs for the
// load case of the same screen, so the floors are registered ahead of the loads.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A panel with its 16 + 16 + 16 + 15 widgets makes 64 nodes. Seven of them, the list with its 50
// items and the root come to 448 + 51 + 1 = 500.
constexpr int kPanels = 7;
constexpr int kButtonsPerPanel = 16, kTextsPerPanel = 16, kImagesPerPanel = 16, kSpritesPerPanel = 15;
constexpr int kListItems = 50;
constexpr int kOneClassNodes = 499;
// Ten lists of 1 + 49 nodes and the root come to 501, one more than the other one-class screens.
// The figures per node use the count taken while writing, so they allow for it.
constexpr int kListsOfOneClass = 10, kItemsPerListOfOneClass = 49;

// The value is both the benchmark's argument and the index into kScreenNames, so the two lists
// need the same order; the assertion below compares just their lengths. ScreenCount has to stay
// last.
enum Screen : int { Mixed, Buttons, Texts, ImageViews, Panels, ListItems, Sprites, ScreenCount };
constexpr const char* kScreenNames[] = {"mixed", "button", "text", "image view", "panel", "list", "sprite"};
static_assert(std::size(kScreenNames) == size_t(ScreenCount));

// --- The two sheets --------------------------------------------------------------------------------------

// Frames of 16 x 16 in a row; the "ui" sheet's first frame is the panel, the second the button.
struct Sheet {
    std::string plist;
    std::string png;
};

// Describes an untrimmed, unrotated frame whose left edge in the sheet is x. The third frame of a
// sheet starts at 2 * 16 = 32.
std::string frameEntry(const std::string& name, int x) {
    return tessel::joinText(
        "<key>", name, "</key><dict><key>frame</key><string>{{", x,
        ",0},{16,16}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{16,16}"
        "</string><key>rotated</key><false/></dict>");
}

// Writes a picture and its property list under one base name and returns their full paths. The
// property list names the picture without a folder, and both land in the same one.
Sheet writeSheet(const std::filesystem::path& folder, const std::string& name,
                 const std::vector<std::string>& frames) {
    Sheet sheet{(folder / (name + ".plist")).string(), (folder / (name + ".png")).string()};
    const int width = 16 * int(frames.size());
    std::vector<uint8_t> pixels(size_t(width) * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The pixel's column, so all rows look alike. Red steps up by 50 per frame (40, 90, 140,
        // 190), and green climbs by 7 per column and wraps as a uint8_t: column 37 gives 259,
        // stored as 3.
        const size_t x = (i / 4) % size_t(width);
        pixels[i] = uint8_t(40 + 50 * (x / 16));
        pixels[i + 1] = uint8_t(x * 7);
        pixels[i + 2] = 200;
        pixels[i + 3] = 255;
    }
    tessel::test::writePngFile(sheet.png, width, 16, pixels, true);
    std::string entries;
    for (size_t i = 0; i < frames.size(); ++i) {
        entries += frameEntry(frames[i], int(i) * 16);
    }
    const std::string text =
        tessel::joinText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                         "<key>frames</key><dict>",
                         entries,
                         "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                         "<key>textureFileName</key><string>",
                         name, ".png</string></dict></dict></plist>");
    if (FILE* file = std::fopen(sheet.plist.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    return sheet;
}

// The generated files, in a folder removed at exit.
struct Files {
    // Declared first, so that the folder exists before the constructor writes the sheets into it.
    tessel::test::TempFolder folder{"tessel-widget-bench"};
    Sheet ui, icons;

    Files() {
        ui = writeSheet(folder.path(), "ui", {"panel", "button", "button-down"});
        icons = writeSheet(folder.path(), "icons", {"star", "gem", "coin", "heart"});
    }
};

const Files& files() {
    // The sheets are written on the first call. Later calls get the same paths, which the screens
    // name and dropSheets uses as cache keys.
    static const Files s_files;
    return s_files;
}

// --- The screens -----------------------------------------------------------------------------------------

class ScreenWriter {
public:
    explicit ScreenWriter(const Files& sheets) : _sheets(sheets) {}

    // Children are written before the node that holds them, because a FlatBuffers table refers to
    // objects already in the buffer. The builder and the node count belong to the writer and are
    // not reset, so a writer serves for one screen.
    tessel::Data write(Screen screen) {
        std::vector<NodeOffset> children;
        switch (screen) {
        case Mixed:
            for (int p = 0; p < kPanels; ++p) {
                std::vector<NodeOffset> widgets;
                for (int i = 0; i < kButtonsPerPanel; ++i) {
                    widgets.push_back(button(i));
                }
                for (int i = 0; i < kTextsPerPanel; ++i) {
                    widgets.push_back(text(i));
                }
                for (int i = 0; i < kImagesPerPanel; ++i) {
                    widgets.push_back(imageView(i));
                }
                for (int i = 0; i < kSpritesPerPanel; ++i) {
                    widgets.push_back(sprite(i));
                }
                children.push_back(panel(p, widgets));
            }
            children.push_back(list(kListItems));
            break;
        case ListItems:
            for (int i = 0; i < kListsOfOneClass; ++i) {
                children.push_back(list(kItemsPerListOfOneClass));
            }
            break;
        // The five remaining screens put a single class under the root. The numbering runs to 498,
        // so the grids go on past the edge of the screen: button 498 lies at y = (498 / 4) * 30 =
        // 3720.
        default:
            for (int i = 0; i < kOneClassNodes; ++i) {
                children.push_back(screen == Buttons      ? button(i)
                                   : screen == Texts      ? text(i)
                                   : screen == ImageViews ? imageView(i)
                                   : screen == Panels     ? panel(i, {})
                                                          : sprite(i));
            }
            break;
        }
        const NodeOffset root =
            entry("Layout", tessel::joinText("<Layout", at("screen", 0, 0, 640, 960), "</Layout>"), children);
        // Both sheets are listed whatever the screen shows, so a screen of texts alone names them
        // as well.
        return _file.finish(root, {_sheets.ui.plist, _sheets.icons.plist});
    }

    int nodeCount() const { return _nodes; }

private:
    // Turns one XML element into a node of the file. The class name picks the reader, Button
    // giving ButtonReader, and the reader writes the options table into the file's own builder.
    // The factory has to know that reader already, or the cast gives null; ready prepares for this
    // by creating the loader. Children come in as offsets that are already written.
    NodeOffset entry(const std::string& className, const std::string& xml,
                     const std::vector<NodeOffset>& children = {}) {
        // Nodes are made here and nowhere else in the writer, so the count takes in the root, the
        // lists and their items, and is complete once write returns.
        ++_nodes;
        tinyxml2::XMLDocument document;
        document.Parse(xml.c_str());
        auto* reader = dynamic_cast<mosaic::NodeReaderProtocol*>(
            tessel::ObjectFactory::getInstance()->createObject(className + "Reader"));
        const auto options = reader->createOptionsWithFlatBuffers(document.RootElement(), &_file.builder());
        // The offset keeps its value and just loses its type. The tree stores the options of all
        // classes alike, and the class name beside them tells which table they are.
        return _file.node(className, flatbuffers::Offset<void>(options.o), children);
    }

    // Begins with the Name attribute and then closes the start tag. A caller therefore puts its
    // own attributes before this text and its child elements and end tag after it.
    static std::string at(const std::string& name, int x, int y, int w, int h) {
        return tessel::joinText(" Name=\"", name, "\"><AnchorPoint ScaleX=\"0\" ScaleY=\"0\"/><Position X=\"",
                                x, "\" Y=\"", y, "\"/><Size X=\"", w, "\" Y=\"", h, "\"/>");
    }
    static std::string frame(const char* element, const char* name, const Sheet& sheet) {
        return tessel::joinText("<", element, " Type=\"MarkedSubImage\" Path=\"", name, "\" Plist=\"",
                                sheet.plist, "\"/>");
    }
    static const char* icon(int i) {
        static const char* const kIcons[] = {"star", "gem", "coin", "heart"};
        return kIcons[i % 4];
    }

    // Buttons stand four in a row, 80 by 30 apart: button 5 lies at (80, 30). The 8 x 8 centre at
    // (4, 4) leaves a border of 4 on all sides of the 16 x 16 frame.
    NodeOffset button(int i) {
        return entry("Button",
                     tessel::joinText("<Button ButtonText=\"Play ", i,
                                      "\" FontSize=\"12\" Scale9Enable=\"True\" Scale9OriginX=\"4\" "
                                      "Scale9OriginY=\"4\" Scale9Width=\"8\" Scale9Height=\"8\"",
                                      at(tessel::joinText("button", i), (i % 4) * 80, (i / 4) * 30, 72, 26),
                                      frame("NormalFileData", "button", _sheets.ui),
                                      frame("PressedFileData", "button-down", _sheets.ui),
                                      "<FontResource Path=\"", kFont,
                                      "\"/><TextColor R=\"255\" G=\"255\" B=\"255\"/></Button>"));
    }
    // The same grid as the buttons, moved 320 to the right. Steps of 37 give numbers of different
    // lengths: 0 for the first text, 37 for the second, 555 for the sixteenth.
    NodeOffset text(int i) {
        return entry("Text",
                     tessel::joinText("<Text LabelText=\"Score ", i * 37, "\" FontSize=\"12\"",
                                      at(tessel::joinText("text", i), 320 + (i % 4) * 80, (i / 4) * 30, 0, 0),
                                      "<FontResource Path=\"", kFont, "\"/></Text>"));
    }
    NodeOffset imageView(int i) {
        return entry("ImageView",
                     tessel::joinText("<ImageView",
                                      at(tessel::joinText("image", i), (i % 8) * 20, 130, 16, 16),
                                      frame("FileData", icon(i), _sheets.icons), "</ImageView>"));
    }
    // Takes the icon after the one that image view i shows, so the two classes run through the
    // four pictures one step apart.
    NodeOffset sprite(int i) {
        return entry("Sprite",
                     tessel::joinText("<Sprite", at(tessel::joinText("sprite", i), (i % 8) * 20, 150, 16, 16),
                                      frame("FileData", icon(i + 1), _sheets.icons), "</Sprite>"));
    }
    // Seven panels 118 high stand 120 apart and take up 0 to 840, where the list begins. Numbers
    // past 6 start over at the first place, as on the screen of 499 panels.
    NodeOffset panel(int i, const std::vector<NodeOffset>& widgets) {
        return entry("Layout",
                     tessel::joinText("<Layout Scale9Enable=\"True\" Scale9OriginX=\"4\" Scale9OriginY=\"4\" "
                                      "Scale9Width=\"8\" Scale9Height=\"8\"",
                                      at(tessel::joinText("panel", i), 0, (i % 7) * 120, 640, 118),
                                      frame("FileData", "panel", _sheets.ui), "</Layout>"),
                     widgets);
    }
    // The items are written at (0, 0), with no places of their own. The inner height of 1000 has
    // room for 50 of them with their margins: 50 * 16 + 49 * 4 = 996.
    NodeOffset list(int itemCount) {
        std::vector<NodeOffset> items;
        for (int i = 0; i < itemCount; ++i) {
            items.push_back(entry(
                "ImageView", tessel::joinText("<ImageView", at(tessel::joinText("item", i), 0, 0, 16, 16),
                                              frame("FileData", icon(i), _sheets.icons), "</ImageView>")));
        }
        return entry("ListView",
                     tessel::joinText("<ListView DirectionType=\"Vertical\" ItemMargin=\"4\"",
                                      at("list", 0, 840, 200, 120),
                                      "<InnerNodeSize Width=\"200\" Height=\"1000\"/></ListView>"),
                     items);
    }

    // Held by reference, so the sheets must outlive the writer; the static behind files() does.
    const Files& _sheets;
    tessel::test::LytFileBuilder _file;
    int _nodes = 0;
};

struct Written {
    tessel::Data bytes;
    // Kept beside the bytes because the writer that counted is gone by the time a case reports.
    int nodes = 0;
};

// Writes a screen on the first request and keeps it, so the floor and the loads work on the same
// bytes. The cases hold the returned reference, which stays valid when other screens are added,
// since a std::map does not move its elements. Call it after ready, which sets up the readers, and
// before the timing loop, so that writing is not measured.
const Written& screenBytes(Screen screen) {
    static std::map<Screen, Written> s_written;
    auto found = s_written.find(screen);
    if (found == s_written.end()) {
        ScreenWriter writer(files());
        tessel::Data bytes = writer.write(screen);
        // The writers list every sheet they name; the file already carries both.
        mosaic::FlatBuffersSerializer::getInstance()->textureSheets.clear();
        found = s_written.emplace(screen, Written{std::move(bytes), writer.nodeCount()}).first;
    }
    return found->second;
}

// --- The floor -------------------------------------------------------------------------------------------

float walkReference(const ResourceReference* reference) {
    // A reference absent from the table counts as 0. One that is there needs both its strings,
    // since they are followed without a check.
    return reference
               ? float(reference->path()->size() + reference->plist()->size() + reference->resourceType())
               : 0.0f;
}

// Absent options count as 0. Where they exist, the strings and structs are followed without a
// check, so the readers' writers must have filled them in.
float walkNodeOptions(const NodeOptions* options) {
    if (!options) {
        return 0;
    }
    float sum =
        float(options->name()->size() + options->tag() + options->actionTag() + options->zOrder() +
              options->alpha() + options->visible() + options->ignoreSize() + options->touchEnabled());
    // One component stands for each struct: FlatBuffers keeps a struct inside its table, so the
    // other components lie right next to it.
    sum += options->position()->x() + options->scale()->y() + options->rotationSkew()->x() +
           options->anchorPoint()->y() + options->size()->x() + options->color()->g();
    return sum + float(options->userData()->size());
}

// A template because the tables generated for panels and lists are separate types that offer these
// accessors under the same names.
template <class Table> float walkPanel(const Table* t) {
    return walkNodeOptions(t->widgetOptions()) + walkReference(t->backGroundImageData()) +
           float(t->clipAble()) +
           float(t->bgColor()->r() + t->bgStartColor()->g() + t->bgEndColor()->b() + t->colorType() +
                 t->bgColorOpacity()) +
           t->colorVector()->x() + t->capInsets()->width() + t->scale9Size()->y() +
           float(t->backGroundScale9Enable());
}

// Every field each class's reader reads, into locals.
float walk(const NodeTree* tree) {
    // The view points into the file's bytes, without a copy. The name decides how the untyped
    // options are cast, so a branch has to pair the name that entry wrote with the table its
    // reader made; a wrong pair would read one table as another. A name without a branch adds just
    // its custom class name and its children.
    const std::string_view name = tree->classname()->string_view();
    const void* data = tree->options()->data();
    float sum = float(tree->customClassName()->size());
    if (name == "Button") {
        const auto* t = static_cast<const ButtonOptions*>(data);
        sum += walkNodeOptions(t->widgetOptions()) + walkReference(t->normalData()) +
               walkReference(t->pressedData()) + walkReference(t->disabledData()) +
               walkReference(t->fontResource()) +
               float(t->text()->size() + t->fontName()->size() + t->fontSize() + t->textColor()->r()) +
               t->capInsets()->x() + t->scale9Size()->x() +
               float(t->scale9Enable() + t->displayState() + t->outlineEnabled() + t->shadowEnabled());
    } else if (name == "Text") {
        const auto* t = static_cast<const TextOptions*>(data);
        sum += walkNodeOptions(t->widgetOptions()) + walkReference(t->fontResource()) +
               float(t->fontName()->size() + t->fontSize() + t->text()->size() + t->areaWidth() +
                     t->areaHeight() + t->hAlignment() + t->vAlignment() + t->isCustomSize() +
                     t->outlineEnabled() + t->shadowEnabled() + t->touchScaleEnable());
    } else if (name == "ImageView") {
        const auto* t = static_cast<const ImageViewOptions*>(data);
        sum += walkNodeOptions(t->widgetOptions()) + walkReference(t->fileNameData()) + t->capInsets()->x() +
               t->scale9Size()->y() + float(t->scale9Enable());
    } else if (name == "Sprite") {
        const auto* t = static_cast<const SpriteOptions*>(data);
        sum += walkNodeOptions(t->nodeOptions()) + walkReference(t->fileData());
    } else if (name == "Layout") {
        sum += walkPanel(static_cast<const LayoutOptions*>(data));
    } else if (name == "ListView") {
        const auto* t = static_cast<const ListViewOptions*>(data);
        sum += walkPanel(t) + t->innerSize()->x() +
               float(t->direction() + t->bounceEnable() + t->itemMargin()) +
               float(t->directionType()->size() + t->horizontalType()->size() + t->verticalType()->size());
    }
    // The vector is followed without a check, so a leaf has to carry an empty one rather than
    // none.
    for (const NodeTree* child : *tree->children()) {
        sum += walk(child);
    }
    return sum;
}

// --- Cases -----------------------------------------------------------------------------------------------

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Counts the calling thread alone: time spent waiting, or working on other threads, does not show.
// A reading of 2 s and 500000000 ns becomes 2000 + 500 = 2500 ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Median floor times in milliseconds. When a filter leaves the floor case out, the lookup in the
// load case yields 0 and the ratio is not reported.
std::map<Screen, double> s_floorMs;

// On false the case is already marked as skipped and the caller must return at once. The scene
// comes first because the label below needs a context for its texture.
bool ready(benchmark::State& state) {
    if (tessel::bench::headlessScene() == nullptr) {
        state.SkipWithError("no EGL context");
        return false;
    }
    tessel::LytLoader::getInstance(); // the readers and their options checks
    // The title and text atlas, filled once and kept, so no load pays for the glyphs.
    static tessel::Label* s_warm = [] {
        // Has the font and size of the written titles and all their characters: the words Play and
        // Score, the space and the ten digits. A new title text or size has to be added here, or
        // the first load would pay for its glyphs.
        tessel::Label* label = tessel::Label::createWithTTF("Play Score 0123456789", kFont, 12);
        label->getContentSize();
        label->retain();
        return label;
    }();
    benchmark::DoNotOptimize(s_warm);
    return true;
}

// Takes times in milliseconds: a median of 2 ms over 500 nodes is 2000 us, and 2 * 1e6 / 500 =
// 4000 ns per node. A floor of 0 means there is none, and leaving the ratio out also avoids
// dividing by it.
void reportPerNode(benchmark::State& state, const std::vector<double>& ms, int nodes, double floorMs) {
    const double median = tessel::bench::median(ms);
    state.counters["nodes"] = nodes;
    state.counters["cpu_median_us"] = median * 1e3;
    state.counters["cpu_per_node_ns"] = median * 1e6 / nodes;
    if (floorMs > 0) {
        state.counters["cpu_ratio_to_floor"] = median / floorMs;
    }
}

void BM_FloorVerifyAndWalkScreen(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const Screen screen = Screen(state.range(0));
    const Written& written = screenBytes(screen);
    std::vector<double> ms;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        const bool valid = mosaic::LytVerifier::getInstance()->verifyLayoutFile(
            written.bytes.getBytes(), size_t(written.bytes.getSize()), nullptr);
        benchmark::DoNotOptimize(valid);
        benchmark::DoNotOptimize(
            walk(flatbuffers::GetRoot<LayoutFile>(written.bytes.getBytes())->nodeTree()));
        // The CPU reading is taken before push_back runs, so growing the vector does not enter it.
        // The library expects seconds, hence the division of the wall time on the next line.
        ms.push_back(threadCpuMs() - cpuStart);
        state.SetIterationTime(msSince(start) / 1e3);
    }
    // The library may call this function several times while it settles the number of iterations;
    // the median of the last call is the one that stays.
    s_floorMs[screen] = tessel::bench::median(ms);
    state.SetLabel(kScreenNames[screen]);
    reportPerNode(state, ms, written.nodes, 0);
}

// Empties both caches for both sheets. A texture left behind would spare the next load its
// decoding and upload, and a cold load would no longer be cold.
void dropSheets() {
    for (const Sheet* sheet : {&files().ui, &files().icons}) {
        tessel::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet->plist);
        tessel::Director::getInstance()->getTextureCache()->removeTextureForKey(sheet->png);
    }
}

void BM_LoadWidgetScreen(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    const Screen screen = Screen(state.range(0));
    const bool cold = state.range(1) != 0;
    const Written& written = screenBytes(screen);
    tessel::AutoreleasePool* pool = tessel::PoolManager::getInstance()->getCurrentPool();
    std::vector<double> ms;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        tessel::Node* root = tessel::LytLoader::getInstance()->createNodeWithData(written.bytes, nullptr);
        // Both readings are taken before the tree is let go, so clearing the pool and dropping the
        // sheets stay out of the figures.
        ms.push_back(threadCpuMs() - cpuStart);
        state.SetIterationTime(msSince(start) / 1e3);
        // SkipWithError does not leave the loop by itself, so the break is needed.
        if (root == nullptr) {
            state.SkipWithError("the screen did not load");
            break;
        }
        // Lets go of the tree before the next load and ahead of dropSheets, so that its nodes no
        // longer hold the frames and textures being dropped.
        pool->clear();
        if (cold) {
            dropSheets();
        }
    }
    // Leaves the caches empty for the next run. A run with cached sheets therefore still reads
    // them in its first iteration and finds them there from the second on.
    dropSheets();
    state.SetLabel(std::string(kScreenNames[screen]) + (cold ? ", sheets cold" : ", sheets cached"));
    reportPerNode(state, ms, written.nodes, s_floorMs[screen]);
}

// Without the second argument there is one case per screen, seven in all. With it there are the
// same seven with cached sheets, and one cold case more for the mixed screen.
void screens(benchmark::internal::Benchmark* bench, bool withSheetsArgument) {
    for (int screen = 0; screen < ScreenCount; ++screen) {
        if (withSheetsArgument) {
            bench->Args({screen, 0});
            if (screen == Mixed) {
                bench->Args({screen, 1});
            }
        } else {
            bench->Arg(screen);
        }
    }
}

// The floors first: the loads divide by them.
BENCHMARK(BM_FloorVerifyAndWalkScreen)
    ->Apply([](benchmark::internal::Benchmark* b) { screens(b, false); })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Manual time makes the library use what SetIterationTime was given, so the clean-up inside the
// loop needs no pausing of the clock.
BENCHMARK(BM_LoadWidgetScreen)
    ->Apply([](benchmark::internal::Benchmark* b) { screens(b, true); })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
