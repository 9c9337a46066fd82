// The emblem mesh as the generator builds it: five closed solids facing
// outwards, the emblem's size and depths, and the picture's projection.
#include "emblem_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

// Google Test constructs the fixture anew for each test, so every test gets its own freshly built
// mesh.
class EmblemMeshTest : public ::testing::Test {
  protected:
    EmblemMesh mesh = BuildEmblemMesh();

    // Crossings of the ray from `origin` along `direction` with the part's
    // faces: odd means the point is inside that solid.
    int Crossings(uint32_t part, Vec origin, Vec direction) const {
        int count = 0;
        // Only faces of the given solid count, so each part is tested as a closed solid of its
        // own.
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            if (mesh.facePart[f] != part)
                continue;
            const Vec& a = mesh.vertices[mesh.faces[f][0]];
            Vec e1 = mesh.vertices[mesh.faces[f][1]] - a;
            Vec e2 = mesh.vertices[mesh.faces[f][2]] - a;
            Vec p = Cross(direction, e2);
            double det = Dot(e1, p);
            // A near-zero determinant means the ray runs parallel to the face's plane; such faces
            // are skipped.
            if (std::fabs(det) < 1e-12)
                continue;
            Vec s = origin - a;
            // u and v are the hit's barycentric coordinates on the face, and t is its distance
            // along the direction.
            double u = Dot(s, p) / det;
            Vec q = Cross(s, e1);
            double v = Dot(direction, q) / det;
            double t = Dot(e2, q) / det;
            // t > 0 counts only crossings ahead of the origin, so a point behind a face is not
            // counted as crossing it.
            if (u >= 0 && v >= 0 && u + v <= 1 && t > 0)
                ++count;
        }
        return count;
    }
};

// Each directed edge a→b must occur exactly once, and its reverse b→a exactly once. For example,
// two faces sharing the corners 2 and 5 must hold 2→5 and 5→2 respectively. This means no edge is
// open and neighbouring faces agree in their winding.
TEST_F(EmblemMeshTest, EveryEdgeIsSharedByExactlyTwoFacesRunningOppositeWays) {
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (const auto& f : mesh.faces)
        for (int i = 0; i < 3; ++i)
            ++directed[{f[size_t(i)], f[size_t((i + 1) % 3)]}];
    for (const auto& [edge, count] : directed) {
        // A count of 2 means two faces run the same way along the edge: one is flipped, or more
        // than two faces meet there.
        EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
        auto reverse = directed.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != directed.end() && reverse->second == 1)
            << "open edge " << edge.first << "-" << edge.second;
    }
}

TEST_F(EmblemMeshTest, NoTwoVerticesShareAPlace) {
    // A duplicated corner would let a crack hide behind matching indices.
    for (size_t a = 0; a < mesh.vertices.size(); ++a)
        for (size_t b = a + 1; b < mesh.vertices.size(); ++b)
            EXPECT_GT(Length(mesh.vertices[a] - mesh.vertices[b]), 1e-6)
                << "vertices " << a << " and " << b;
}

// Half the length of FaceNormal is taken as the face's area, which holds when it is the
// unnormalised cross product of two edges.
TEST_F(EmblemMeshTest, EveryFaceHasArea) {
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        EXPECT_GT(Length(FaceNormal(mesh, f)) / 2, 1e-4) << "face " << f;
}

TEST_F(EmblemMeshTest, EveryFaceLooksOutOfItsSolid) {
    // Just in front of each face lies outside its solid, just behind inside,
    // even where the outline turns inwards.
    const Vec ray{0.2673, 0.5345, 0.8018};
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        Vec n = FaceNormal(mesh, f);
        double l = Length(n);
        // Normalising the normal makes the 1e-4 step a fixed distance, whatever the face's size.
        n = {n.x / l, n.y / l, n.z / l};
        const auto& face = mesh.faces[f];
        // The centroid is the average of the three corners, so it lies inside the face.
        Vec c{0, 0, 0};
        for (uint32_t v : face)
            c = {c.x + mesh.vertices[v].x / 3, c.y + mesh.vertices[v].y / 3,
                 c.z + mesh.vertices[v].z / 3};
        Vec out{c.x + n.x * 1e-4, c.y + n.y * 1e-4, c.z + n.z * 1e-4};
        Vec in{c.x - n.x * 1e-4, c.y - n.y * 1e-4, c.z - n.z * 1e-4};
        // An even count from just outside and an odd count from just inside show that the normal
        // points out; a reversed face flips both.
        EXPECT_EQ(Crossings(mesh.facePart[f], out, ray) % 2, 0) << "face " << f;
        EXPECT_EQ(Crossings(mesh.facePart[f], in, ray) % 2, 1) << "face " << f;
    }
}

TEST_F(EmblemMeshTest, StoredNormalsAreTheFacesOwnUnitNormals) {
    ASSERT_EQ(mesh.faceNormals.size(), mesh.faces.size());
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        Vec n = FaceNormal(mesh, f);
        double l = Length(n);
        // Each corner's stored normal must be of unit length and within about 0.26 degrees of the
        // face's own direction, since acos(0.99999) ≈ 0.0045 rad.
        for (uint32_t i : mesh.faceNormals[f]) {
            // at() throws on an index outside the stored normals instead of reading past them.
            const Vec& stored = mesh.normals.at(i);
            EXPECT_NEAR(Length(stored), 1.0, 1e-6);
            EXPECT_GT(Dot(stored, n) / l, 0.99999) << "face " << f;
        }
    }
}

TEST_F(EmblemMeshTest, BoundingBoxIsTheEmblems) {
    Vec lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const Vec& v : mesh.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    // Height is kept a little inside the picture, so no texel falls off it.
    struct Bound {
        const char* what;
        double found, want, tolerance;
    } bounds[] = {
        {"left", lo.x, -5.3295, 0.01},  {"right", hi.x, 5.7656, 0.01},
        {"bottom", lo.y, -4.8438, 0.2}, {"top", hi.y, 7.2226, 0.2},
        {"front", lo.z, -0.5, 1e-9},    {"back", hi.z, 0.5, 1e-9},
    };
    // The horizontal bounds are held to 0.01. Height gets 0.2 because of the inset, and depth must
    // be exactly ±0.5.
    for (const Bound& b : bounds)
        EXPECT_NEAR(b.found, b.want, b.tolerance) << b.what;
    // The origin, about which it turns, lies 1.2 below the middle height.
    EXPECT_NEAR((lo.y + hi.y) / 2, 1.2, 0.1);
}

TEST_F(EmblemMeshTest, EachSolidHasItsDepthAndBevel) {
    struct Depth {
        const char* part;
        double face, wall;
    } depths[] = {{"triangle", 0.5, 0.375},
                  {"plate", 0.5, 0.375},
                  {"bottom bar", 0.5, 0.375},
                  {"left bars", 0.37, 0.27},
                  {"right bars", 0.37, 0.27}};
    const auto& parts = EmblemParts();
    ASSERT_EQ(parts.size(), 5u);
    for (const Depth& d : depths) {
        uint32_t index = 0;
        // facePart holds the index into EmblemParts(), so the part's index is found by name.
        while (index < parts.size() && parts[index].name != d.part)
            ++index;
        ASSERT_LT(index, parts.size()) << d.part;
        // The map keeps its keys in ascending order, so iteration runs from front to back. Keys
        // compare exactly, so a slightly different z counts as a fifth depth.
        std::map<double, int> zs;
        for (size_t f = 0; f < mesh.faces.size(); ++f)
            if (mesh.facePart[f] == index)
                for (uint32_t v : mesh.faces[f])
                    ++zs[mesh.vertices[v].z];
        ASSERT_EQ(zs.size(), 4u) << d.part;
        auto z = zs.begin();
        EXPECT_DOUBLE_EQ((z++)->first, -d.face) << d.part;
        EXPECT_DOUBLE_EQ((z++)->first, -d.wall) << d.part;
        EXPECT_DOUBLE_EQ((z++)->first, d.wall) << d.part;
        EXPECT_DOUBLE_EQ(z->first, d.face) << d.part;
    }
}

TEST_F(EmblemMeshTest, TextureCoordinatesProjectThePictureAlongDepth) {
    ASSERT_EQ(mesh.texCoords.size(), mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vec& v = mesh.vertices[i];
        // The picture is projected along z: u = 0.0843·x + 0.481 and v = 0.605 − 0.0843·y, with v
        // falling as y rises. The left bound −5.3295 gives u ≈ 0.032 and the right bound 5.7656
        // gives u ≈ 0.967.
        EXPECT_NEAR(mesh.texCoords[i].x, 0.0843 * v.x + 0.481, 1e-9) << "vertex " << i;
        EXPECT_NEAR(mesh.texCoords[i].y, 0.605 - 0.0843 * v.y, 1e-9) << "vertex " << i;
        EXPECT_GE(mesh.texCoords[i].x, 0.0);
        EXPECT_LE(mesh.texCoords[i].x, 1.0);
        EXPECT_GE(mesh.texCoords[i].y, 0.0);
        EXPECT_LE(mesh.texCoords[i].y, 1.0);
    }
}

TEST(EmblemTriangulation, SplitsNonConvexOutlinesIntoTheirArea) {
    struct Case {
        const char* name;
        std::vector<Vec2> polygon;
        double area;
    } cases[] = {
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4.0},
        {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5.0},
        {"arrow", {{0, 0}, {2, 1}, {4, 0}, {2, 4}}, 6.0},
    };
    for (const Case& c : cases) {
        auto triangles = TriangulatePolygon(c.polygon);
        // An outline of n corners splits into n − 2 triangles.
        EXPECT_EQ(triangles.size(), c.polygon.size() - 2) << c.name;
        double total = 0;
        for (const auto& t : triangles) {
            const Vec2 &a = c.polygon[t[0]], &b = c.polygon[t[1]], &d = c.polygon[t[2]];
            // The cross product of edges ab and ad is twice the triangle's signed area; it is
            // positive when the triangle keeps the outline's counterclockwise order.
            double twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            EXPECT_GT(twice, 0) << c.name;
            total += twice / 2;
        }
        // The total must equal the outline's area. For the L this is 9 − 4 = 5; for the arrow the
        // shoelace formula gives 12 / 2 = 6. Overlapping triangles or a gap over a notch would
        // change the sum.
        EXPECT_NEAR(total, c.area, 1e-12) << c.name;
    }
}

} // namespace
