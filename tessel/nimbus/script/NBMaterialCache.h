// The materials of the material scripts, kept by name for the whole run: loaded file by file or from a
// folder tree, and found by the particle scripts that name them.
#pragma once

#include <string>

#include "base/RefVector.h"
#include "nimbus/script/NBMaterial.h"

namespace tessel {

class NBMaterialCache {
public:
    /// The cache of the program, made on first use (safe against two first uses at once) and destroyed
    /// at exit, releasing every material.
    static NBMaterialCache* getInstance();

    /// An empty cache; the program uses getInstance, tests and tools may keep caches of their own.
    NBMaterialCache() = default;
    virtual ~NBMaterialCache();

    NBMaterialCache(const NBMaterialCache&) = delete;
    NBMaterialCache& operator=(const NBMaterialCache&) = delete;

    /// The first material added under `name`, or null.
    NBMaterial* getMaterial(const std::string& name) const;

    /// Retains and keeps the material unless one of its name is kept already: the first one stays.
    void addMaterial(NBMaterial* material);

    /// Compiles the material script at `path` and, when this call compiled it, adds its materials (a
    /// file compiled earlier, by any cache, is not translated again). False when it yields no nodes.
    /// Main thread.
    bool loadMaterialFile(const std::string& path);

    /// Loads every regular file under `folder`, at any depth, whose extension is ".material" in any
    /// case. Names are visited in byte order within each folder, so when two files define one material
    /// the first in that order wins; symbolic links are not followed, so the walk stays inside `folder`,
    /// and one folder is open at a time. A missing folder loads nothing. Returns false whatever was loaded:
    /// getMaterial tells what is there. Main thread.
    bool loadMaterialFolder(const std::string& folder);

    /// The walk's visit of one entry: loads a file entry whose extension is ".material".
    void visitFile(const std::string& path, bool isFile);

private:
    RefVector<NBMaterial*> _materials;
};

} // namespace tessel
