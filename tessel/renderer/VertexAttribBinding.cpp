/*
 * Connects a mesh's vertex and index buffers to the attributes a program reads, with one shared
 * binding per pair of mesh buffers and program state. Creation matches mesh attributes to program
 * attributes by name and works out their offsets; where vertex array objects exist, it records
 * everything in one. Binding then takes a single call, while without them each bind enables the
 * arrays, binds both buffers and sets the pointers again. A list of live bindings, which holds no
 * references, lets create find an existing one.
 */
#include "renderer/VertexAttribBinding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshBuffers.h"
#include "renderer/VertexBuffer.h"

namespace tessel {

namespace {

// Every live binding, in creation order; not owning: a binding leaves it when destroyed.
std::vector<VertexAttribBinding*> s_bindingCache;
// Queried from GL by the first init and kept; 0 means not asked yet.
GLint s_maxVertexAttribs = 0;

// By mesh semantic: the names the programs declare their attributes under.
const char* const kAttributeNames[] = {
    GLProgram::kAttributeNamePosition,   GLProgram::kAttributeNameColor,
    GLProgram::kAttributeNameTexCoord,   GLProgram::kAttributeNameTexCoord1,
    GLProgram::kAttributeNameTexCoord2,  GLProgram::kAttributeNameTexCoord3,
    GLProgram::kAttributeNameNormal,     GLProgram::kAttributeNameBlendWeight,
    GLProgram::kAttributeNameBlendIndex,
};
// A semantic indexes the name table directly, so a location added without a name must stop the
// build.
static_assert(std::size(kAttributeNames) == size_t(GLProgram::VERTEX_ATTRIB_MAX),
              "one attribute name per vertex attribute location");

} // namespace

const std::vector<VertexAttribBinding*>& VertexAttribBinding::getBindingCache() {
    return s_bindingCache;
}

// Null for a semantic outside the table, which init takes as an attribute to skip.
const char* VertexAttribBinding::attributeNameForSemantic(int semantic) {
    if (semantic < 0 || semantic >= int(std::size(kAttributeNames))) {
        return nullptr;
    }
    return kAttributeNames[semantic];
}

// Returns the existing binding for the same pair, compared by address, or makes one. Either way
// the caller gets no reference of its own and must retain the binding to keep it.
VertexAttribBinding* VertexAttribBinding::create(MeshBuffers* meshIndexData, GLProgramState* programState) {
    if (meshIndexData == nullptr || programState == nullptr) {
        return nullptr;
    }
    for (VertexAttribBinding* binding : s_bindingCache) {
        if (binding->_meshIndexData == meshIndexData && binding->_programState == programState) {
            return binding;
        }
    }
    auto* binding = new (std::nothrow) VertexAttribBinding();
    if (binding == nullptr) {
        return nullptr;
    }
    if (!binding->init(meshIndexData, programState)) {
        // The binding is not in the list yet, so the destructor's search finds nothing to erase.
        binding->release();
        return nullptr;
    }
    binding->autorelease();
    // Listed only after init succeeded, so a lookup cannot return a half-made binding.
    s_bindingCache.push_back(binding);
    return binding;
}

VertexAttribBinding::~VertexAttribBinding() {
    // Erasing the entry keeps create from returning a destroyed binding, since the list does not
    // keep its entries alive.
    auto it = std::find(s_bindingCache.begin(), s_bindingCache.end(), this);
    if (it != s_bindingCache.end()) {
        s_bindingCache.erase(it);
    }
    TS_SAFE_RELEASE(_meshIndexData);
    TS_SAFE_RELEASE(_programState);
    _attributes.clear();
    if (_vao != 0) {
        GLExtensions::deleteVertexArrays(1, &_vao);
        _vao = 0;
        // GL unbinds a deleted VAO that is bound: the state cache must not think it still is.
        GLStateCache::bindVAO(0);
    }
}

bool VertexAttribBinding::init(MeshBuffers* meshIndexData, GLProgramState* programState) {
    if (s_maxVertexAttribs == 0) {
        TS_GL_CHECK(glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &s_maxVertexAttribs));
        TS_FAIL_IF(s_maxVertexAttribs <= 0, false, "vertex binding: GL_MAX_VERTEX_ATTRIBS is %d",
                   s_maxVertexAttribs);
    }
    // Both are retained for the binding's lifetime, as bind reads the buffers again when there is
    // no VAO; the destructor releases them.
    _meshIndexData = meshIndexData;
    _meshIndexData->retain();
    _programState = programState;
    _programState->retain();

    // Must come before the loop below, which can only set pointers on entries that already exist.
    parseAttributes();

    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    const GLsizei stride = vertexBuffer != nullptr ? vertexBuffer->getSizePerVertex() : 0;
    // Attributes are packed in list order. With a 12-byte position, an 8-byte texture coordinate
    // and a 12-byte normal, the offsets are 0, 12 and 20, even if the program does not read the
    // texture coordinate.
    intptr_t offset = 0;
    for (const MeshVertexAttrib& attribute : _meshIndexData->getMeshVertexAttribs()) {
        // An attribute the program does not read, or one with no name, still takes its bytes.
        if (const char* name = attributeNameForSemantic(attribute.semantic)) {
            setVertexAttribPointer(name, attribute.componentCount, attribute.componentType, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offset));
        }
        offset += attribute.byteSize;
    }

    // The pointers and the mask are ready at this point, which is all that bind needs without a
    // VAO.
    if (!GLExtensions::hasVertexArrayObject()) {
        return true;
    }
    // The element binding is VAO state: release whatever VAO is bound before touching the buffers.
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));

    GLExtensions::genVertexArrays(1, &_vao);
    GLStateCache::bindVAO(_vao);
    // An attribute pointer captures the array buffer bound when it is set, so this bind must
    // precede the apply calls.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer != nullptr ? vertexBuffer->getVBO() : 0));
    // Inside the VAO: the state cache's mask describes the arrays of no VAO, so enable directly.
    for (GLuint location = 0; location < 32; ++location) {
        if (_vertexAttribsFlags & (1u << location)) {
            TS_GL_CHECK(glEnableVertexAttribArray(location));
        }
    }
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    // Recorded in the VAO, so bind need not bind the index buffer again.
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer != nullptr ? indexBuffer->getVBO() : 0));
    for (const auto& [name, value] : _attributes) {
        value.apply();
    }
    // The VAO goes first, so that later element buffer binds cannot change what it recorded. The
    // array buffer binding is not VAO state and can be cleared afterwards.
    GLStateCache::bindVAO(0);
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    return true;
}

// Starts over with one entry per attribute of the program, with no pointer set and an empty mask;
// setVertexAttribPointer fills in both.
void VertexAttribBinding::parseAttributes() {
    _attributes.clear();
    _vertexAttribsFlags = 0;
    for (const auto& [name, attribute] : _programState->getGLProgram()->getVertexAttribs()) {
        _attributes.emplace(name, VertexAttribValue(&attribute));
    }
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                                 GLboolean normalized, GLsizei stride, const void* pointer) {
    auto it = _attributes.find(name);
    // The program does not read this attribute, so its array stays disabled.
    if (it == _attributes.end()) {
        return;
    }
    it->second.setPointer(size, type, normalized, stride, pointer);
    const VertexAttrib* attribute = it->second.getVertexAttrib();
    // The mask has 32 bits, and a larger shift would be undefined. Locations 0 and 2 give the mask
    // 5.
    if (attribute != nullptr && attribute->index < 32) {
        _vertexAttribsFlags |= 1u << attribute->index;
    }
}

const VertexAttribValue* VertexAttribBinding::getVertexAttribValue(const std::string& name) const {
    auto it = _attributes.find(name);
    return it == _attributes.end() ? nullptr : &it->second;
}

// Makes the mesh ready to draw; pair it with unbind.
void VertexAttribBinding::bind() {
    if (_vao != 0) {
        GLStateCache::bindVAO(_vao);
        return;
    }
    // Arrays first: enabling them unbinds any VAO, which must happen before the element binding.
    GLStateCache::enableVertexAttribs(_vertexAttribsFlags);
    VertexBuffer* vertexBuffer = _meshIndexData->getVertexBuffer();
    IndexBuffer* indexBuffer = _meshIndexData->getIndexBuffer();
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer != nullptr ? vertexBuffer->getVBO() : 0));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer != nullptr ? indexBuffer->getVBO() : 0));
    for (const auto& [name, value] : _attributes) {
        value.apply();
    }
}

// Without a VAO only the buffer bindings are cleared; the attribute arrays stay enabled.
void VertexAttribBinding::unbind() {
    if (_vao != 0) {
        GLStateCache::bindVAO(0);
        return;
    }
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

} // namespace tessel
