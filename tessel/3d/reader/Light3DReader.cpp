/*
 * Converts a 3D light between its editor XML and its flatbuffers table, and builds the light under
 * a holder node. The place and turn are written by Node3DReader and applied by it to the holder,
 * while the light's own values are read only in createNodeWithFlatBuffers, which makes the light,
 * sets it up and attaches it. The type number ties the two directions together: lightTypeOf
 * produces it and makeLight switches on it.
 */
#include "3d/reader/Light3DReader.h"

#include <cstring>

#include <tinyxml2.h>

#include "2d/AmbientLight.h"
#include "2d/DirectionLight.h"
#include "2d/PointLight.h"
#include "2d/SpotLight.h"
#include "3d/reader/Node3DReader.h"
#include "3d/reader/Options3DXml.h"
#include "base/Log.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "math/MathBase.h"

namespace mosaic {

namespace {

// The index in kTypes is the number stored in the table, so the order must match the cases of
// makeLight: "SPOT" is found at 2 and read back by case 2. The match is exact and case-sensitive;
// other text gives `current`, which the caller passes as 0, directional.
int lightTypeOf(const char* text, int current) {
    static const char* const kTypes[] = {"DIRECTIONAL", "POINT", "SPOT", "AMBIENT"};
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(text, kTypes[i]) == 0) {
            return i;
        }
    }
    return current;
}

tessel::BaseLight* makeLight(const lyt::Light3DOption* table) {
    const tessel::ColorRGB white(255, 255, 255);
    // Fixed values are enough here, because the light hangs under the holder and the holder's
    // transform moves and turns it.
    const tessel::Vec3 forward(0.0f, 0.0f, 1.0f), origin(0.0f, 0.0f, 0.0f);
    switch (table->type()) {
    case 0:
        return tessel::DirectionLight::create(forward, white);
    case 1:
        return tessel::PointLight::create(origin, white, table->range());
    // For example, a stored outer angle of 30 is passed on as 15 degrees, about 0.26 radians.
    case 2:
        // The table holds the whole cone; the light takes the angle from its axis.
        return tessel::SpotLight::create(forward, origin, white, 0.0f,
                                         tessel::degreesToRadians(table->outerAngle() / 2.0f),
                                         table->range());
    case 3:
        return tessel::AmbientLight::create(white);
    default:
        tessel::log("lyt: a 3D light of type %d is none of directional (0), point, spot or ambient (3); "
                    "its node holds no light",
                    table->type());
        return nullptr;
    }
}

} // namespace

Light3DReader* Light3DReader::getInstance() {
    return readerSingleton<Light3DReader>();
}

tessel::Ref* Light3DReader::createInstance() {
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
Light3DReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                            flatbuffers::FlatBufferBuilder* builder) {
    // Written first, since this nested table has to be finished before the light's own table is
    // started.
    const auto node3D = Node3DReader::writeNode3DOption(element, builder);
    int type = 0, flag = 0;
    float intensity = 1.0f, range = 5.0f, outerAngle = 30.0f;
    bool enabled = true;
    if (element) {
        if (const char* text = element->Attribute("Type")) {
            type = lightTypeOf(text, type);
        }
        // "LIGHT3" is stored as 8; a missing or unknown text keeps the 0 set above.
        flag = xml::lightFlagOf(element->Attribute("Flag"), flag);
        intensity = xml::strictFloatAttribute(element, "Intensity", intensity);
        range = xml::strictFloatAttribute(element, "Range", range);
        outerAngle = xml::strictFloatAttribute(element, "OuterAngle", outerAngle);
        // Tested for presence before its value, so that a missing attribute leaves the light on
        // instead of reading as false.
        if (const char* enable = element->Attribute("Enable")) {
            enabled = xml::isTrue(enable);
        }
    }
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateLight3DOption(*builder, node3D, enabled, type, flag, intensity, range, outerAngle).o);
}

// Touches only the holder. Applying a table to a node made earlier does not change the type,
// range, intensity or flag of the light under it.
void Light3DReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::Light3DOption*>(options);
    Node3DReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->node3DOption()));
}

tessel::Node* Light3DReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    tessel::Node* holder = tessel::Node::create();
    // makeLight reads the table without a null check, so a null one must leave here with the bare
    // holder.
    if (!holder || !options) {
        return holder;
    }
    const auto* table = reinterpret_cast<const lyt::Light3DOption*>(options);
    if (tessel::BaseLight* light = makeLight(table)) {
        light->setIntensity(table->intensity());
        light->setEnabled(table->enabled());
        light->setLightFlag(static_cast<uint32_t>(table->flag()));
        holder->addChild(light);
    }
    // Comes after addChild because Node3DReader sets the camera mask on the children too; applied
    // earlier, that call would not reach the light.
    setPropsWithFlatBuffers(holder, options);
    return holder;
}

} // namespace mosaic
