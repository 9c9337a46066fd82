#include "emblem_mesh.h"

#include <cmath>

namespace {

double Cross2(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Strictly inside the counter-clockwise triangle (a, b, c).
bool InsideTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    return Cross2(a, b, p) > 0 && Cross2(b, c, p) > 0 && Cross2(c, a, p) > 0;
}

// Normals are stored rounded to float, as the file keeps them, so that equal
// directions share one entry.
uint32_t NormalIndex(EmblemMesh& mesh, Vec n) {
    double length = Length(n);
    Vec unit{double(float(n.x / length)), double(float(n.y / length)), double(float(n.z / length))};
    for (size_t i = 0; i < mesh.normals.size(); ++i)
        if (mesh.normals[i] == unit)
            return uint32_t(i);
    mesh.normals.push_back(unit);
    return uint32_t(mesh.normals.size() - 1);
}

void AddFace(EmblemMesh& mesh, uint32_t part, uint32_t a, uint32_t b, uint32_t c) {
    mesh.faces.push_back({a, b, c});
    uint32_t n = NormalIndex(mesh, FaceNormal(mesh, mesh.faces.size() - 1));
    mesh.faceNormals.push_back({n, n, n});
    mesh.facePart.push_back(part);
}

uint32_t AddRing(EmblemMesh& mesh, const std::vector<Vec2>& ring, double z) {
    uint32_t first = uint32_t(mesh.vertices.size());
    for (const Vec2& p : ring) {
        mesh.vertices.push_back({p.x, p.y, z});
        mesh.texCoords.push_back({TextureU(p.x), TextureV(p.y)});
    }
    return first;
}

// Four rings per part: front face, front wall edge, back wall edge, back face.
// Seen from the camera (negative z, x right, y up) a counter-clockwise outline
// is counter-clockwise on screen, so front triangles are reversed to run
// clockwise there.
void AddPart(EmblemMesh& mesh, uint32_t partIndex, const EmblemPart& part) {
    const std::vector<Vec2> inner = InsetOutline(part.outline, part.bevelInset);
    const uint32_t n = uint32_t(part.outline.size());
    const uint32_t front = AddRing(mesh, inner, -part.faceZ);
    const uint32_t frontEdge = AddRing(mesh, part.outline, -part.wallZ);
    const uint32_t backEdge = AddRing(mesh, part.outline, part.wallZ);
    const uint32_t back = AddRing(mesh, inner, part.faceZ);

    for (const auto& t : TriangulatePolygon(inner)) {
        AddFace(mesh, partIndex, front + t[0], front + t[2], front + t[1]);
        AddFace(mesh, partIndex, back + t[0], back + t[1], back + t[2]);
    }
    // Each band is a ring of flat quads between two rings, `near` the inner
    // or front one; the edge i..i+1 runs counter-clockwise.
    auto band = [&](uint32_t near, uint32_t far) {
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t j = (i + 1) % n;
            AddFace(mesh, partIndex, near + i, far + j, far + i);
            AddFace(mesh, partIndex, near + i, near + j, far + j);
        }
    };
    band(front, frontEdge);
    band(frontEdge, backEdge);
    band(backEdge, back);
}

} // namespace

Vec FaceNormal(const EmblemMesh& mesh, size_t face) {
    const auto& f = mesh.faces[face];
    const Vec& a = mesh.vertices[f[0]];
    return Cross(mesh.vertices[f[1]] - a, mesh.vertices[f[2]] - a);
}

std::vector<std::array<uint32_t, 3>> TriangulatePolygon(const std::vector<Vec2>& polygon) {
    std::vector<uint32_t> left;
    for (uint32_t i = 0; i < polygon.size(); ++i)
        left.push_back(i);
    std::vector<std::array<uint32_t, 3>> triangles;
    while (left.size() > 3) {
        const size_t n = left.size();
        bool clipped = false;
        // The ear with the fattest triangle first: slivers on long bars make
        // poor rasterisation.
        size_t best = n;
        double bestQuality = 0;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = polygon[left[(i + n - 1) % n]], b = polygon[left[i]],
                 c = polygon[left[(i + 1) % n]];
            double area = Cross2(a, b, c);
            if (area <= 0)
                continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                uint32_t v = left[k];
                if (v != left[(i + n - 1) % n] && v != left[i] && v != left[(i + 1) % n])
                    empty = !InsideTriangle(a, b, c, polygon[v]);
            }
            if (!empty)
                continue;
            double ab = std::hypot(b.x - a.x, b.y - a.y), bc = std::hypot(c.x - b.x, c.y - b.y),
                   ca = std::hypot(a.x - c.x, a.y - c.y);
            double quality = area / (ab * ab + bc * bc + ca * ca);
            if (quality > bestQuality) {
                bestQuality = quality;
                best = i;
            }
        }
        if (best < n) {
            triangles.push_back({left[(best + n - 1) % n], left[best], left[(best + 1) % n]});
            left.erase(left.begin() + long(best));
            clipped = true;
        }
        if (!clipped)
            break;
    }
    if (left.size() == 3)
        triangles.push_back({left[0], left[1], left[2]});
    return triangles;
}

EmblemMesh BuildEmblemMesh() {
    EmblemMesh mesh;
    const auto& parts = EmblemParts();
    for (uint32_t i = 0; i < parts.size(); ++i)
        AddPart(mesh, i, parts[i]);
    return mesh;
}
