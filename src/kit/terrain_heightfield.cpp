// The ground shape's triangle walk: Bullet's, with the corners read in place.
#include "kit/terrain_heightfield.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace th {
namespace {

// A triangle hit in the shape's frame, handed on in world terms (as btCollisionWorld does).
struct GroundHitReport : btTriangleRaycastCallback {
    GroundHitReport(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
                    const btCollisionObject& body)
        : btTriangleRaycastCallback(from, to, result.m_flags), result_(result), body_(body) {}

    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId, int triangleIndex) override {
        btCollisionWorld::LocalShapeInfo shapeInfo;
        shapeInfo.m_shapePart = partId;
        shapeInfo.m_triangleIndex = triangleIndex;
        const btVector3 hitNormalWorld = body_.getWorldTransform().getBasis() * hitNormalLocal;
        btCollisionWorld::LocalRayResult rayResult(&body_, &shapeInfo, hitNormalWorld, hitFraction);
        return result_.addSingleResult(rayResult, true);
    }

    // btTriangleRaycastCallback::processTriangle, the same operations in the same order, but
    // inline: a wheel ray tests two triangles, and the call into the library, its stack guard
    // and the corners passed through memory cost about as much as the test itself.
    void testTriangle(const btVector3* triangle, int partId, int triangleIndex) {
        const btVector3& vert0 = triangle[0];
        const btVector3& vert1 = triangle[1];
        const btVector3& vert2 = triangle[2];
        const btVector3 v10 = vert1 - vert0;
        const btVector3 v20 = vert2 - vert0;
        btVector3 triangleNormal = v10.cross(v20);
        const btScalar dist = vert0.dot(triangleNormal);
        btScalar distA = triangleNormal.dot(m_from);
        distA -= dist;
        btScalar distB = triangleNormal.dot(m_to);
        distB -= dist;
        if (distA * distB >= btScalar(0.0)) return;  // both ends on one side of the plane
        if ((m_flags & kF_FilterBackfaces) != 0 && distA <= btScalar(0.0)) return;
        const btScalar projLength = distA - distB;
        const btScalar distance = distA / projLength;
        if (!(distance < m_hitFraction)) return;
        // The point on the plane must lie inside the triangle, with a tolerance for hits on an
        // edge scaled to the triangle's size (a NaN anywhere is no hit, as in the library).
        btScalar edgeTolerance = triangleNormal.length2();
        edgeTolerance *= btScalar(-0.0001);
        btVector3 point;
        point.setInterpolate3(m_from, m_to, distance);
        const btVector3 v0p = vert0 - point;
        const btVector3 v1p = vert1 - point;
        if (!(btScalar(v0p.cross(v1p).dot(triangleNormal)) >= edgeTolerance)) return;
        const btVector3 v2p = vert2 - point;
        if (!(btScalar(v1p.cross(v2p).dot(triangleNormal)) >= edgeTolerance)) return;
        if (!(btScalar(v2p.cross(v0p).dot(triangleNormal)) >= edgeTolerance)) return;
        triangleNormal.normalize();
        if ((m_flags & kF_KeepUnflippedNormal) == 0 && distA <= btScalar(0.0))
            m_hitFraction = reportHit(-triangleNormal, distance, partId, triangleIndex);
        else
            m_hitFraction = reportHit(triangleNormal, distance, partId, triangleIndex);
    }

    btCollisionWorld::RayResultCallback& result_;
    const btCollisionObject& body_;
};

// The grid cell of a coordinate, as floor() gives it; false when there is none.
bool cellIndex(btScalar v, int& out) {
    if (!(std::fabs(v) < btScalar(1e9))) return false;
    const int i = int(v);
    out = btScalar(i) > v ? i - 1 : i;
    return true;
}

}  // namespace

TerrainHeightfield::HeightBounds TerrainHeightfield::blockBounds(int bx, int bz) const {
    // Block (bx, bz) holds the samples of its cells' corners: bx * kBlockCells to
    // (bx + 1) * kBlockCells inclusive, clamped to the grid.
    const float* heights = m_heightfieldDataFloat;
    const int width = m_heightStickWidth;
    const float first = heights[bz * kBlockCells * width + bx * kBlockCells];
    HeightBounds bounds{first, first};
    bool unknown = false;
    for (int j = bz * kBlockCells; j <= std::min(m_heightStickLength - 1, (bz + 1) * kBlockCells); ++j)
        for (int x = bx * kBlockCells; x <= std::min(width - 1, (bx + 1) * kBlockCells); ++x) {
            const float h = heights[j * width + x];
            unknown = unknown || std::isnan(h);
            bounds.low = std::min(bounds.low, h);
            bounds.high = std::max(bounds.high, h);
        }
    // A block with a NaN sample gets NaN bounds, and such a block is always walked.
    if (unknown) bounds = {NAN, NAN};
    return bounds;
}

void TerrainHeightfield::buildChunkBounds() {
    constexpr int kChunk = 16;  // the library's default chunk size
    if (m_heightDataType != PHY_FLOAT) {
        buildAccelerator(kChunk);
        return;
    }
    m_vboundsChunkSize = kChunk;
    const int width = m_heightStickWidth, length = m_heightStickLength;
    const int chunksX = width / kChunk + (width % kChunk > 0 ? 1 : 0);
    const int chunksZ = length / kChunk + (length % kChunk > 0 ? 1 : 0);
    if (m_vboundsGridWidth != chunksX || m_vboundsGridLength != chunksZ) {
        clearAccelerator();
        m_vboundsGridWidth = chunksX;
        m_vboundsGridLength = chunksZ;
    }
    if (chunksX == 0 || chunksZ == 0) return;
    m_vboundsGrid.resize(chunksX * chunksZ);
    const float* heights = m_heightfieldDataFloat;
    for (int cz = 0; cz < chunksZ; ++cz) {
        const int z0 = cz * kChunk;
        for (int cx = 0; cx < chunksX; ++cx) {
            const int x0 = cx * kChunk;
            Range r;
            r.min = heights[z0 * width + x0];
            r.max = r.min;
            // One more sample each way, shared with the next chunk, as in the library.
            for (int z = z0; z < std::min(z0 + kChunk + 1, length); ++z)
                for (int x = x0; x < std::min(x0 + kChunk + 1, width); ++x) {
                    const btScalar height = heights[z * width + x];
                    if (height < r.min)
                        r.min = height;
                    else if (height > r.max)
                        r.max = height;
                }
            m_vboundsGrid[cx + cz * chunksX] = r;
        }
    }
}

bool TerrainHeightfield::mayReach(int startX, int endX, int startJ, int endJ, btScalar low, btScalar high) const {
    if (!(m_localScaling.getY() > 0)) return true;
    if (blocks_.empty()) {
        blocksX_ = (m_heightStickWidth - 1 + kBlockCells - 1) / kBlockCells;
        const int blocksZ = (m_heightStickLength - 1 + kBlockCells - 1) / kBlockCells;
        blocks_.assign(std::size_t(blocksX_) * std::size_t(blocksZ), {INFINITY, -INFINITY});
    }
    // A corner's height is (raw - origin) * scaling, which keeps the order of raw heights: the
    // highest raw height gives the highest corner, so comparing the bounds' corners is exact.
    for (int bz = startJ / kBlockCells; bz <= (endJ - 1) / kBlockCells; ++bz)
        for (int bx = startX / kBlockCells; bx <= (endX - 1) / kBlockCells; ++bx) {
            HeightBounds& b = blocks_[std::size_t(bz) * std::size_t(blocksX_) + std::size_t(bx)];
            if (b.low > b.high) b = blockBounds(bx, bz);
            const btScalar top = (b.high - m_localOrigin.getY()) * m_localScaling.getY();
            const btScalar bottom = (b.low - m_localOrigin.getY()) * m_localScaling.getY();
            // The walk's own test, on the block's extremes (a NaN anywhere keeps the block).
            if (!(bottom > high || top < low)) return true;
        }
    return false;
}

void TerrainHeightfield::rayTest(const btCollisionObject& body, const btTransform& toLocal, const btVector3& from,
                                 const btVector3& to, btCollisionWorld::RayResultCallback& callback) const {
    const bool accelerated = !(callback.m_flags & btTriangleRaycastCallback::kF_DisableHeightfieldAccelerator);
    const btTransform& world = body.getWorldTransform();
    const btVector3 fromLocal = toLocal * from;
    const btVector3 toLocalPoint = toLocal * to;
    // Grid coordinates of the two ends.
    btVector3 begin = fromLocal / m_localScaling;
    btVector3 end = toLocalPoint / m_localScaling;
    begin += m_localOrigin;
    end += m_localOrigin;
    int x = 0, z = 0, endX = 0, endZ = 0;
    const bool oneCell = cellIndex(begin.x(), x) && cellIndex(begin.z(), z) && cellIndex(end.x(), endX) &&
                         cellIndex(end.z(), endZ) && x == endX && z == endZ;
    if (!simpleLayout() || !accelerated || !oneCell) {
        prepareLibraryRays();
        btTransform fromAt, toAt;
        fromAt.setIdentity();
        fromAt.setOrigin(from);
        toAt.setIdentity();
        toAt.setOrigin(to);
        btCollisionWorld::rayTestSingle(fromAt, toAt, const_cast<btCollisionObject*>(&body), this, world, callback);
        return;
    }
    if (x < 0 || z < 0 || x >= m_heightStickWidth - 1 || z >= m_heightStickLength - 1) return;

    GroundHitReport report(fromLocal, toLocalPoint, callback, body);
    report.m_hitFraction = callback.m_closestHitFraction;
    btVector3 vertices[3];
    corner(x, z, vertices[0]);
    corner(x, z + 1, vertices[1]);
    corner(x + 1, z, vertices[2]);
    report.testTriangle(vertices, x, z);
    vertices[0] = vertices[2];
    corner(x + 1, z + 1, vertices[2]);
    report.testTriangle(vertices, x, z);
}

bool TerrainHeightfield::simpleLayout() const {
    return m_heightDataType == PHY_FLOAT && m_upAxis == 1 && !m_flipQuadEdges && !m_useDiamondSubdivision &&
           !m_useZigzagSubdivision && !m_flipTriangleWinding;
}

bool TerrainHeightfield::cellRange(const btVector3& aabbMin, const btVector3& aabbMax, int& startX, int& endX,
                                   int& startJ, int& endJ) const {
    // The cell range exactly as Bullet works it out: the box in unscaled grid space, clamped to
    // the shape and quantized, widened by one sample each way.
    const btVector3 inverseScaling(1.f / m_localScaling[0], 1.f / m_localScaling[1], 1.f / m_localScaling[2]);
    btVector3 localMin = aabbMin * inverseScaling;
    btVector3 localMax = aabbMax * inverseScaling;
    localMin += m_localOrigin;
    localMax += m_localOrigin;
    int quantizedMin[3], quantizedMax[3];
    quantizeWithClamp(quantizedMin, localMin, 0);
    quantizeWithClamp(quantizedMax, localMax, 1);
    startX = std::max(0, quantizedMin[0] - 1);
    endX = std::min(m_heightStickWidth - 1, quantizedMax[0] + 1);
    startJ = std::max(0, quantizedMin[2] - 1);
    endJ = std::min(m_heightStickLength - 1, quantizedMax[2] + 1);
    return startX < endX && startJ < endJ;
}

bool TerrainHeightfield::mayTouch(const btVector3& aabbMin, const btVector3& aabbMax) const {
    if (!simpleLayout()) return true;
    int startX = 0, endX = 0, startJ = 0, endJ = 0;
    return cellRange(aabbMin, aabbMax, startX, endX, startJ, endJ) &&
           mayReach(startX, endX, startJ, endJ, aabbMin[1], aabbMax[1]);
}

void TerrainHeightfield::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                             const btVector3& aabbMax) const {
    if (!simpleLayout()) {
        btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    int startX = 0, endX = 0, startJ = 0, endJ = 0;
    if (!cellRange(aabbMin, aabbMax, startX, endX, startJ, endJ)) return;

    const btScalar boxLow = aabbMin[1], boxHigh = aabbMax[1];
    if (!mayReach(startX, endX, startJ, endJ, boxLow, boxHigh)) return;
    auto overlaps = [&](btScalar low, btScalar high) { return !(low > boxHigh || high < boxLow); };

    for (int j = startJ; j < endJ; j++) {
        for (int x = startX; x < endX; x++) {
            // Each cell is split along the diagonal from (x + 1, j) to (x, j + 1).
            btVector3 vertices[3];
            corner(x, j, vertices[0]);
            corner(x, j + 1, vertices[1]);
            corner(x + 1, j, vertices[2]);
            // Triangles entirely above or below the box are skipped, as Bullet skips them.
            btScalar low = std::min({vertices[0][1], vertices[1][1], vertices[2][1]});
            btScalar high = std::max({vertices[0][1], vertices[1][1], vertices[2][1]});
            if (overlaps(low, high)) callback->processTriangle(vertices, 2 * x, j);
            // The second triangle keeps the shared corners of the array the callback was given.
            vertices[0] = vertices[2];
            corner(x + 1, j + 1, vertices[2]);
            low = btMin(low, vertices[2][1]);
            high = btMax(high, vertices[2][1]);
            if (overlaps(low, high)) callback->processTriangle(vertices, 2 * x + 1, j);
        }
    }
}

}  // namespace th
