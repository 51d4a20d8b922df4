// NavMesh's build from triangles: Recast voxelises each tile into height layers, the tile cache keeps
// the layers and makes Detour polygons of them (again whenever obstacles change a tile).
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/Macros.h"
#include "navmesh/NavMesh.h"

namespace tessel {

namespace {

// Height layers kept per tile: floors stacked above each other in one column of cells.
constexpr int kMaxLayersPerTile = 4;
// Search nodes of the query; enough for paths across a few hundred polygons.
constexpr int kQueryMaxNodes = 2048;
// Detour's 32-bit polygon references leave 22 bits for tile and polygon indices.
constexpr int kTileAndPolyBits = 22;
// The poly flag every walkable polygon and connection carries; the default query filter accepts it.
constexpr unsigned short kWalkableFlag = 1;

// The layers are kept as they are: at these tile sizes they are a few kilobytes, and a codec of our own
// would only add a way to corrupt them.
struct PlainLayerCompressor : dtTileCacheCompressor {
    // Copying never grows the data, so the input size is already the upper bound.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        return copy(buffer, bufferSize, compressed, maxCompressedSize, compressedSize);
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        return copy(compressed, compressedSize, buffer, maxBufferSize, bufferSize);
    }
    // Serves both directions, since stored and working bytes are the same. A size beyond the
    // capacity is refused before anything is written, and outSize then keeps its old value.
    static dtStatus copy(const unsigned char* from, int size, unsigned char* to, int capacity, int* outSize) {
        if (size < 0 || size > capacity) {
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        }
        std::memcpy(to, from, size_t(size));
        *outSize = size;
        return DT_SUCCESS;
    }
};

// Gives each polygon the walkable flag (and the default area, drawn in the debug view's ground colour)
// and hands the tile builder the off-mesh connections.
struct WalkableMeshProcess : dtTileCacheMeshProcess {
    // Flattens the connections into the separate arrays Detour expects, copying the values, so
    // later changes to the source vector have no effect here. A connection's index in that vector
    // becomes its user ID.
    explicit WalkableMeshProcess(const std::vector<NavMeshOffMeshConnection>& connections) {
        for (size_t i = 0; i < connections.size(); ++i) {
            const NavMeshOffMeshConnection& c = connections[i];
            verts.insert(verts.end(), {c.start.x, c.start.y, c.start.z, c.end.x, c.end.y, c.end.z});
            radii.push_back(c.radius);
            directions.push_back(c.isBidirectional ? DT_OFFMESH_CON_BIDIR : 0);
            areas.push_back(0);
            flags.push_back(kWalkableFlag);
            ids.push_back(unsigned(i));
        }
    }
    // The tile cache calls this each time it makes a tile's polygons, at the first build and after
    // obstacle changes, just before the Detour tile data is created. Flags and areas therefore
    // have to be set here; changes made directly on a finished tile are lost when it is rebuilt.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
                polyAreas[i] = 0;
            }
            polyFlags[i] = kWalkableFlag;
        }
        // Each tile is offered the full list; Detour's tile builder stores only the connections
        // that start inside the tile.
        params->offMeshConCount = int(radii.size());
        if (!radii.empty()) {
            // Detour borrows these pointers during the build. They stay valid because the vectors
            // belong to this object and are not resized after construction.
            params->offMeshConVerts = verts.data();
            params->offMeshConRad = radii.data();
            params->offMeshConDir = directions.data();
            params->offMeshConAreas = areas.data();
            params->offMeshConFlags = flags.data();
            params->offMeshConUserID = ids.data();
        }
    }

    // Parallel arrays with one entry per connection, except this one, which has six floats for
    // each: start x, y, z, then end x, y, z. Two connections give 12 floats here and 2 entries in
    // the others.
    std::vector<float> verts;
    std::vector<float> radii;
    std::vector<unsigned char> directions;
    std::vector<unsigned char> areas;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> ids;
};

// Recast's warnings and errors go to the engine's log; progress lines are dropped.
class LogContext : public rcContext {
public:
    LogContext() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category != RC_LOG_PROGRESS) {
            ::tessel::log("navmesh: recast: %.*s", length, message);
        }
    }
};

// One deleter for three Recast types: the overload picks the matching free function, so an early
// return in addTileLayers releases whatever was allocated up to then.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Rounds up and leaves exact powers alone: 24 gives 32, 32 gives 32, and anything up to 1 gives 1.
int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value) {
        power <<= 1;
    }
    return power;
}

// Expects a power of two: 32 gives 5 and 1 gives 0. Other values would be rounded up to the next
// whole bit count.
int log2Of(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) {
        ++bits;
    }
    return bits;
}

// The triangles whose (x, z) bounds touch the box: the only ones a tile needs to rasterise.
std::vector<int> trianglesTouching(const std::vector<float>& verts, const std::vector<int>& indices,
                                   const float* bmin, const float* bmax) {
    std::vector<int> result;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        float minX = verts[size_t(indices[t]) * 3], maxX = minX;
        float minZ = verts[size_t(indices[t]) * 3 + 2], maxZ = minZ;
        for (size_t k = 1; k < 3; ++k) {
            const float x = verts[size_t(indices[t + k]) * 3];
            const float z = verts[size_t(indices[t + k]) * 3 + 2];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
        // The comparisons include equality, so a triangle that only meets the tile's edge is kept.
        // Bounds can also overlap where the triangle itself misses the tile; that costs a little
        // work, as rasterising clips it. Height is not tested because a tile spans the whole
        // height of the mesh.
        if (maxX >= bmin[0] && minX <= bmax[0] && maxZ >= bmin[2] && minZ <= bmax[2]) {
            result.insert(result.end(), {indices[t], indices[t + 1], indices[t + 2]});
        }
    }
    return result;
}

// Voxelises the triangles of tile (tx, ty) and adds its height layers to the tile cache.
bool addTileLayers(rcContext* context, dtTileCache* tileCache, dtTileCacheCompressor* compressor,
                   const rcConfig& base, const std::vector<float>& verts, const std::vector<int>& indices,
                   int tx, int ty) {
    rcConfig config = base;
    const float tileWorldSize = float(config.tileSize) * config.cs;
    const float borderWorldSize = float(config.borderSize) * config.cs;
    // Grows the tile's box by the border on each side so that erosion at its edge sees the
    // neighbouring geometry. With cells of 0.3, 48 cells a tile and a border of 5, tile 1 runs
    // from 14.4 - 1.5 = 12.9 to 28.8 + 1.5 = 30.3 past the origin, which is 58 cells. The y bounds
    // stay those of the whole mesh.
    config.bmin[0] = base.bmin[0] + float(tx) * tileWorldSize - borderWorldSize;
    config.bmin[2] = base.bmin[2] + float(ty) * tileWorldSize - borderWorldSize;
    config.bmax[0] = base.bmin[0] + float(tx + 1) * tileWorldSize + borderWorldSize;
    config.bmax[2] = base.bmin[2] + float(ty + 1) * tileWorldSize + borderWorldSize;

    const std::vector<int> tris = trianglesTouching(verts, indices, config.bmin, config.bmax);
    // A tile over empty ground is a success that adds no layers.
    if (tris.empty()) {
        return true;
    }
    const int triCount = int(tris.size() / 3);
    const int vertCount = int(verts.size() / 3);

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    TS_FAIL_IF(!solid || !rcCreateHeightfield(context, *solid, config.width, config.height, config.bmin,
                                              config.bmax, config.cs, config.ch),
               false, "navmesh: no heightfield for tile (%d, %d)", tx, ty);
    // Zero is Recast's unwalkable area. Marking raises only triangles within the slope limit, so
    // steep ones stay at zero but are still rasterised and block the way.
    std::vector<unsigned char> areas(size_t(triCount), 0);
    rcMarkWalkableTriangles(context, config.walkableSlopeAngle, verts.data(), vertCount, tris.data(),
                            triCount, areas.data());
    TS_FAIL_IF(!rcRasterizeTriangles(context, verts.data(), vertCount, tris.data(), areas.data(), triCount,
                                     *solid, config.walkableClimb),
               false, "navmesh: tile (%d, %d) did not rasterise", tx, ty);
    // The order matters: the first filter makes low obstacles such as kerbs walkable when they can
    // be stepped onto, and the next two then remove spans beside a drop too deep to climb down and
    // spans with too little headroom, including ones the first has just granted.
    rcFilterLowHangingWalkableObstacles(context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(context, config.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, HeightfieldDeleter> compact(rcAllocCompactHeightfield());
    // The erosion pulls walkable cells back from walls and edges by the agent's radius, so paths
    // can treat the agent as a point. It has to happen before the layers are cut from this field.
    TS_FAIL_IF(!compact ||
                   !rcBuildCompactHeightfield(context, config.walkableHeight, config.walkableClimb, *solid,
                                              *compact) ||
                   !rcErodeWalkableArea(context, config.walkableRadius, *compact),
               false, "navmesh: no compact heightfield for tile (%d, %d)", tx, ty);
    std::unique_ptr<rcHeightfieldLayerSet, HeightfieldDeleter> layers(rcAllocHeightfieldLayerSet());
    // Splits overlapping floors into separate height grids and leaves out the border cells, which
    // have done their work by now.
    TS_FAIL_IF(!layers || !rcBuildHeightfieldLayers(context, *compact, config.borderSize,
                                                    config.walkableHeight, *layers),
               false, "navmesh: no height layers for tile (%d, %d)", tx, ty);

    // Layers past the limit are dropped without an error: a tile with six keeps the first four.
    // The cache's tile count in buildTileCache relies on the same limit.
    for (int i = 0; i < std::min(layers->nlayers, kMaxLayersPerTile); ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // These casts to a byte keep their value because buildTileCache refuses tiles wider than
        // 255 cells, border included.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int dataSize = 0;
        dtStatus status = dtBuildTileCacheLayer(compressor, &header, layer.heights, layer.areas, layer.cons,
                                                &data, &dataSize);
        TS_FAIL_IF(dtStatusFailed(status), false, "navmesh: layer %d of tile (%d, %d) did not build (0x%x)",
                   i, tx, ty, status);
        // With this flag the cache takes over the buffer, but only if it accepts the tile; after a
        // refusal the buffer is still ours and must be freed here.
        status = tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
        if (dtStatusFailed(status)) {
            dtFree(data);
            log("navmesh: the tile cache refused layer %d of tile (%d, %d) (0x%x)", i, tx, ty, status);
            return false;
        }
    }
    return true;
}

} // namespace

// Checks the input, turns the settings into voxel units, sets up the cache, mesh and query, then
// fills the cache and makes polygons from it. A failure returns with the members created so far
// still set, so teardown has to cope with a half-built mesh.
bool NavMesh::buildTileCache(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                             const NavMeshBuildSettings& s) {
    TS_FAIL_IF(vertices.empty() || indices.empty() || indices.size() % 3 != 0, false,
               "navmesh: %zu vertices and %zu indices make no triangles", vertices.size(), indices.size());
    // Later steps use the indices as subscripts without looking again, so one bad index rejects
    // the whole input.
    for (int index : indices) {
        TS_FAIL_IF(index < 0 || size_t(index) >= vertices.size(), false,
                   "navmesh: index %d is outside the %zu vertices", index, vertices.size());
    }
    // The comparisons are negated so that NaN fails them as well: NaN > 0 is false, and its
    // negation rejects the setting.
    TS_FAIL_IF(!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
                   !(s.agentMaxClimb >= 0) || s.maxObstacles < 1,
               false, "navmesh: unusable settings (cell %g x %g, agent %g x %g, %d obstacles)",
               double(s.cellSize), double(s.cellHeight), double(s.agentRadius), double(s.agentHeight),
               s.maxObstacles);

    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (const Vec3& v : vertices) {
        // A single NaN or infinity would spoil the bounds and with them the size of the tile grid.
        TS_FAIL_IF(!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z), false,
                   "navmesh: a vertex is not a finite number");
        verts.insert(verts.end(), {v.x, v.y, v.z});
    }

    rcConfig config{};
    config.cs = s.cellSize;
    config.ch = s.cellHeight;
    config.walkableSlopeAngle = s.agentMaxSlopeDegrees;
    // Rounding is against the agent: height and radius go up, climb goes down. With cells 0.2
    // high, a climb of 0.9 is 4.5 cells and becomes 4, so steps above 0.8 are refused.
    config.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    config.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
    config.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    config.maxEdgeLen = int(s.edgeMaxLength / s.cellSize);
    config.maxSimplificationError = s.edgeMaxError;
    config.minRegionArea = s.regionMinSize * s.regionMinSize;
    config.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.tileSize = s.tileSizeInCells;
    // Must be at least the erosion radius, or tile edges would be eroded without knowing what lies
    // beyond. A radius of 0.6 with cells of 0.3 gives 2 + 3 = 5, and a 48-cell tile becomes 58
    // cells wide.
    config.borderSize = config.walkableRadius + 3;
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.width;
    config.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
    config.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    // A tile cache layer stores its size in a byte.
    TS_FAIL_IF(config.tileSize < 1 || config.width > 255, false,
               "navmesh: tiles of %d cells with a border of %d do not fit a layer of 255 cells",
               config.tileSize, config.borderSize);
    // The lower corner becomes the origin of tile (0, 0). The cache and the Detour mesh are given
    // the same corner below, so tile coordinates mean the same place in all three.
    rcCalcBounds(verts.data(), int(vertices.size()), config.bmin, config.bmax);

    int gridWidth = 0;
    int gridHeight = 0;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &gridWidth, &gridHeight);
    // Rounds up so a partly covered tile counts: 100 cells in tiles of 48 give 147 / 48 = 3. The
    // minimum of 1 covers a mesh with no extent along an axis.
    const int tilesX = std::max(1, (gridWidth + config.tileSize - 1) / config.tileSize);
    const int tilesY = std::max(1, (gridHeight + config.tileSize - 1) / config.tileSize);
    // Tile and polygon indices share 22 bits, so more tiles leave fewer polygons for each. A grid
    // of 3 x 2 tiles needs 24 slots, rounded to 32, which takes 5 bits and leaves 17. The cap of
    // 14 keeps 8 bits, or 256 polygons a tile.
    const int tileBits = std::min(log2Of(nextPowerOfTwo(tilesX * tilesY * kMaxLayersPerTile)), 14);
    // Can only fail once the cap has applied, since otherwise the slots were rounded up. It limits
    // the grid to 16384 / 4 = 4096 tiles.
    TS_FAIL_IF(tilesX * tilesY * kMaxLayersPerTile > (1 << tileBits), false,
               "navmesh: %d x %d tiles are more than a mesh can address", tilesX, tilesY);

    _tileAllocator = std::make_unique<dtTileCacheAlloc>();
    _tileCompressor = std::make_unique<PlainLayerCompressor>();
    // Reads _connections now, so they must be in place before this function runs.
    _tileMeshProcess = std::make_unique<WalkableMeshProcess>(_connections);

    dtTileCacheParams cacheParams{};
    std::copy(config.bmin, config.bmin + 3, cacheParams.orig);
    cacheParams.cs = config.cs;
    cacheParams.ch = config.ch;
    cacheParams.width = config.tileSize;
    cacheParams.height = config.tileSize;
    // The cache takes these three in world units, unlike the Recast config above, which holds them
    // in cells.
    cacheParams.walkableHeight = s.agentHeight;
    cacheParams.walkableRadius = s.agentRadius;
    cacheParams.walkableClimb = s.agentMaxClimb;
    cacheParams.maxSimplificationError = s.edgeMaxError;
    cacheParams.maxTiles = tilesX * tilesY * kMaxLayersPerTile;
    cacheParams.maxObstacles = s.maxObstacles;
    _tileCache = dtAllocTileCache();
    TS_FAIL_IF(_tileCache == nullptr ||
                   dtStatusFailed(_tileCache->init(&cacheParams, _tileAllocator.get(), _tileCompressor.get(),
                                                   _tileMeshProcess.get())),
               false, "navmesh: the tile cache did not initialise");

    dtNavMeshParams meshParams{};
    std::copy(config.bmin, config.bmin + 3, meshParams.orig);
    meshParams.tileWidth = float(config.tileSize) * config.cs;
    meshParams.tileHeight = float(config.tileSize) * config.cs;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (kTileAndPolyBits - tileBits);
    _navMesh = dtAllocNavMesh();
    TS_FAIL_IF(_navMesh == nullptr || dtStatusFailed(_navMesh->init(&meshParams)), false,
               "navmesh: the Detour mesh did not initialise");
    // The query keeps a pointer to the mesh, so the mesh is initialised first; tiles added
    // afterwards are still found.
    _navMeshQuery = dtAllocNavMeshQuery();
    TS_FAIL_IF(_navMeshQuery == nullptr || dtStatusFailed(_navMeshQuery->init(_navMesh, kQueryMaxNodes)),
               false, "navmesh: the query did not initialise");

    LogContext context;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            if (!addTileLayers(&context, _tileCache, _tileCompressor.get(), config, verts, indices, tx, ty)) {
                return false;
            }
        }
    }
    // A second pass, because adding a layer only stores it and makes no polygons. Tiles without
    // layers pass through as successes, and neighbours are linked as each tile joins the mesh.
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const dtStatus status = _tileCache->buildNavMeshTilesAt(tx, ty, _navMesh);
            TS_FAIL_IF(dtStatusFailed(status), false, "navmesh: tile (%d, %d) made no polygons (0x%x)", tx,
                       ty, status);
        }
    }
    return true;
}

} // namespace tessel
