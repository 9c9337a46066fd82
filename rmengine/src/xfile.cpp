// Reader of DirectX `.x` files in the binary form: a 16-byte header and a
// stream of tokens, each a 16-bit code, some followed by a record. Every
// length and count is checked against the end of the data before it is used.
#include "internal.h"

#include <cstring>
#include <map>
#include <memory>

namespace rmcore {
namespace {

// These are the only token codes that Next accepts; any other code, 4 or 21 for instance, makes
// the file bad. The type words carry no record.
enum TokenKind : uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kOpenParen = 12,
    kCloseParen = 13,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kOpenAngle = 16,
    kCloseAngle = 17,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
    kFirstTypeWord = 40, // WORD, DWORD, FLOAT, ... ARRAY: stand-alone
    kLastTypeWord = 52,
};

// Next sets record and count only for names, strings and lists; the record points into the
// caller's data and is not copied, so a token is valid only while that data is.
struct Token {
    uint16_t kind = 0;
    const uint8_t* record = nullptr; // names, strings, lists: the items
    uint32_t count = 0;              // bytes of a name or string, items of a list
};

// Colour and power are used as read; AddMesh clamps them when it makes a style.
struct XMaterial {
    float colour[4] = {1, 1, 1, 1};
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string texture;
};

// Face f owns corners[faceStarts[f]] up to corners[faceStarts[f + 1]], so faceStarts has one entry
// more than there are faces. cornerNormals runs parallel to corners, uvs holds one pair per
// position, and faceMaterials holds one index into materials per face.
struct XMesh {
    std::vector<Vec3> positions;
    std::vector<uint32_t> corners, faceStarts{0};
    std::vector<Vec3> normals;
    std::vector<uint32_t> cornerNormals;
    std::vector<float> uvs;
    std::vector<uint32_t> faceMaterials;
    // A material defined once by name may be referenced any number of times:
    // the references share it, so they cost no more than their own bytes.
    std::vector<std::shared_ptr<const XMaterial>> materials;
};

using NamedMaterials = std::map<std::string, std::shared_ptr<const XMaterial>>;

// Little-endian, read byte by byte, so it needs no alignment.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the tokens from pos. Value reads take items from a current list (listNext, listLeft,
// listKind), refilled from the next list or integer token, with separators skipped on the way. The
// structural reads (ReadString, ReadChildren) fail while list items remain, and SkipRest drops
// them, so an object must consume exactly its values.
class Parser {
  public:
    Parser(const uint8_t* data, size_t size, size_t floatSize)
        : data(data), size(size), floatSize(floatSize) {}

    bool AtEnd() const { return pos >= size; }
    size_t Remaining() const { return size - pos; }

    // Advances past one token and its record, checking each length against what remains first.
    // False means a truncated record or an unknown code, and pos is then left part of the way
    // through.
    bool Next(Token* token) {
        if (Remaining() < 2)
            return false;
        // Codes are little-endian 16-bit words.
        token->kind = uint16_t(data[pos] | data[pos + 1] << 8);
        pos += 2;
        switch (token->kind) {
        case kName:
        case kString:
            if (Remaining() < 4)
                return false;
            token->count = ReadU32(data + pos);
            pos += 4;
            // Checked before the record is taken, so a name or string can never reach past the end
            // of the data.
            if (token->count > Remaining())
                return false;
            token->record = data + pos;
            pos += token->count;
            // Only a string is followed by a separator.
            return token->kind == kName || ReadStringEnd();
        case kInteger:
            return Skip(4);
        case kGuid:
            return Skip(16);
        case kIntegerList:
        case kFloatList: {
            if (Remaining() < 4)
                return false;
            token->count = ReadU32(data + pos);
            pos += 4;
            // Dividing the remainder by the item size, rather than multiplying count by it, keeps
            // the check from overflowing on a huge count. Example: with 40 bytes left and 8-byte
            // floats, at most 5 items pass.
            size_t item = token->kind == kIntegerList ? 4 : floatSize;
            if (token->count > Remaining() / item)
                return false;
            token->record = data + pos;
            pos += token->count * item;
            return true;
        }
        // Punctuation, template and type-word tokens have no record, so nothing more is read.
        default:
            return (token->kind >= kOpenBrace && token->kind <= kSemicolon) ||
                   token->kind == kTemplate ||
                   (token->kind >= kFirstTypeWord && token->kind <= kLastTypeWord);
        }
    }

    bool Peek(Token* token) {
        size_t saved = pos;
        bool ok = Next(token);
        pos = saved;
        return ok;
    }

    // Values of a data object, drawn from its lists whatever way the writer
    // split them; separators between values are allowed.
    bool ReadInteger(uint32_t* out) {
        if (!FillList(kIntegerList))
            return false;
        *out = ReadU32(listNext);
        listNext += 4;
        --listLeft;
        return true;
    }

    bool ReadFloat(float* out) {
        if (!FillList(kFloatList))
            return false;
        // The float size comes from the header: 4 for single precision, 8 for double.
        if (floatSize == 4) {
            uint32_t bits = ReadU32(listNext);
            std::memcpy(out, &bits, 4);
        } else {
            // A double is assembled from two little-endian halves and then narrowed to float.
            uint64_t bits = ReadU32(listNext) | uint64_t(ReadU32(listNext + 4)) << 32;
            double value;
            std::memcpy(&value, &bits, 8);
            *out = float(value);
        }
        listNext += floatSize;
        --listLeft;
        // The item is consumed even when the read fails because the value is NaN or infinite.
        return std::isfinite(*out);
    }

    bool ReadString(std::string* out) {
        Token token;
        // A string may come only once the current list is used up; separators before it are
        // skipped.
        if (listLeft != 0 || !NextValueToken(&token) || token.kind != kString)
            return false;
        out->assign(reinterpret_cast<const char*>(token.record), token.count);
        return true;
    }

    // A count of items that each take at least `bytes` bytes of what is left.
    bool ReadCount(uint32_t* out, size_t bytes) {
        // The count is read first, so the bound covers only what follows it: the stream's
        // remaining bytes plus the list items still unread at 4 bytes each. Example: with 40 bytes
        // left and 2 list items unread, at most (40 + 8) / 12 = 4 vertices pass.
        return ReadInteger(out) && *out <= (Remaining() + listLeft * 4) / bytes;
    }

    // After an object's own values: its children up to the closing brace.
    // `child` is called with the template name when a child object starts,
    // after its opening brace; `reference` with the name of a reference.
    template <typename Child, typename Reference>
    bool ReadChildren(Child child, Reference reference) {
        // Unread list items here mean the object held more values than its reader took, and that
        // is rejected.
        if (listLeft != 0)
            return false;
        for (;;) {
            Token token;
            if (!Next(&token))
                return false;
            if (token.kind == kCloseBrace)
                return true;
            // A name opens a child object; the callback must read it through its closing brace.
            if (token.kind == kName) {
                std::string name(reinterpret_cast<const char*>(token.record), token.count);
                std::string objectName;
                if (!ReadObjectStart(&objectName) || !child(name, objectName))
                    return false;
            } else if (token.kind == kOpenBrace) {
                std::string name;
                if (!ReadReference(&name) || !reference(name))
                    return false;
            } else if (token.kind != kComma && token.kind != kSemicolon) {
                return false;
            }
        }
    }

    // After a template name: an optional object name and GUID, then the brace.
    bool ReadObjectStart(std::string* objectName) {
        // The template name has already been read by the caller.
        Token token;
        if (!Next(&token))
            return false;
        if (token.kind == kName) {
            objectName->assign(reinterpret_cast<const char*>(token.record), token.count);
            if (!Next(&token))
                return false;
        }
        // The GUID is optional and is skipped without being checked.
        if (token.kind == kGuid && !Next(&token))
            return false;
        return token.kind == kOpenBrace;
    }

    // Skips what is left of an object or template, nested ones included.
    bool SkipRest() {
        // Pending list items are dropped so that the values left in this object are skipped with
        // the rest of its tokens.
        listLeft = 0;
        // Depth starts at 1 because the opening brace has already been read.
        for (size_t depth = 1; depth > 0;) {
            Token token;
            if (!Next(&token))
                return false;
            if (token.kind == kOpenBrace)
                ++depth;
            else if (token.kind == kCloseBrace)
                --depth;
        }
        return true;
    }

  private:
    bool Skip(size_t bytes) {
        if (Remaining() < bytes)
            return false;
        pos += bytes;
        return true;
    }

    // The published form ends a string with a separator token, written as a
    // DWORD by some writers and as a WORD by others.
    bool ReadStringEnd() {
        if (Remaining() < 2)
            return false;
        // Example: a separator written as a DWORD arrives as the bytes 14 00 00 00. The first
        // word, 0x14, is kSemicolon, and the zero word after it is skipped by the next step.
        uint16_t end = uint16_t(data[pos] | data[pos + 1] << 8);
        if (end != kComma && end != kSemicolon)
            return false;
        pos += 2;
        // A word that is zero cannot be a valid token code, so consuming it here never swallows a
        // real token.
        if (Remaining() >= 2 && data[pos] == 0 && data[pos + 1] == 0)
            pos += 2;
        return true;
    }

    bool NextValueToken(Token* token) {
        do {
            if (!Next(token))
                return false;
        } while (token->kind == kComma || token->kind == kSemicolon);
        return true;
    }

    // Fetches lists only when the current one is empty. A list of the wrong kind, or any token
    // that is neither a list nor a separator, fails the read.
    bool FillList(uint16_t kind) {
        while (listLeft == 0) {
            Token token;
            if (!NextValueToken(&token))
                return false;
            // Next has already skipped a lone integer's 4 bytes, so data + pos - 4 points back at
            // them, and they are read as a list of one item.
            if (kind == kIntegerList && token.kind == kInteger) {
                listNext = data + pos - 4;
                listLeft = 1;
                listKind = kind;
            } else if (token.kind == kind) {
                listNext = token.record;
                listLeft = token.count;
                listKind = kind;
            } else {
                return false;
            }
        }
        // Fails when items of the other kind remain, for example a float asked for while integers
        // are still unread.
        return listKind == kind;
    }

    // Reads up to the closing brace. When several names appear the last one wins; with none, the
    // name stays as the caller passed it.
    bool ReadReference(std::string* name) {
        Token token;
        while (Next(&token)) {
            if (token.kind == kCloseBrace)
                return true;
            if (token.kind == kName)
                name->assign(reinterpret_cast<const char*>(token.record), token.count);
            else if (token.kind != kGuid)
                return false;
        }
        return false;
    }

    const uint8_t* data;
    size_t size;
    // Tokens start after the 16-byte header that CheckHeader checks.
    size_t pos = 16;
    size_t floatSize;
    const uint8_t* listNext = nullptr;
    uint32_t listLeft = 0;
    uint16_t listKind = 0;
};

// Each vector is three floats, drawn from however many lists the writer used.
bool ReadVectors(Parser& parser, uint32_t count, std::vector<Vec3>* out) {
    out->resize(count);
    for (Vec3& v : *out)
        if (!parser.ReadFloat(&v.x) || !parser.ReadFloat(&v.y) || !parser.ReadFloat(&v.z))
            return false;
    return true;
}

// Faces as a count of corners followed by the corners' indices.
bool ReadFaces(Parser& parser, uint32_t indexLimit, std::vector<uint32_t>* corners,
               std::vector<uint32_t>* starts) {
    // Each face takes at least one 4-byte integer, which bounds the face count against what is
    // left.
    uint32_t faces;
    if (!parser.ReadCount(&faces, 4))
        return false;
    corners->clear();
    // Example: a triangle followed by a quad gives 7 corners and starts {0, 3, 7}.
    starts->assign(1, 0);
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t n;
        if (!parser.ReadCount(&n, 4) || n < 3)
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t index;
            // indexLimit is the count of the vectors being indexed, positions or normals, so every
            // corner is in range.
            if (!parser.ReadInteger(&index) || index >= indexLimit)
                return false;
            corners->push_back(index);
        }
        starts->push_back(uint32_t(corners->size()));
    }
    return true;
}

// Passed as a child callback to skip every nested object whatever its kind.
bool SkipChild(Parser& parser, const std::string&, const std::string&) {
    return parser.SkipRest();
}

bool ReadMaterial(Parser& parser, XMaterial* material) {
    for (float& c : material->colour)
        if (!parser.ReadFloat(&c))
            return false;
    if (!parser.ReadFloat(&material->power))
        return false;
    for (float& c : material->specular)
        if (!parser.ReadFloat(&c))
            return false;
    for (float& c : material->emissive)
        if (!parser.ReadFloat(&c))
            return false;
    // Only TextureFilename children are read, and the last one read wins. Other children are
    // skipped, and references are accepted and ignored.
    return parser.ReadChildren(
        [&](const std::string& kind, const std::string&) {
            if (kind != "TextureFilename")
                return parser.SkipRest();
            return parser.ReadString(&material->texture) &&
                   parser.ReadChildren(
                       [&](const std::string& a, const std::string& b) {
                           return SkipChild(parser, a, b);
                       },
                       [](const std::string&) { return true; });
        },
        [](const std::string&) { return true; });
}

bool ReadMaterialList(Parser& parser, const NamedMaterials& named, XMesh* mesh) {
    uint32_t materials, indices;
    if (!parser.ReadInteger(&materials) || !parser.ReadCount(&indices, 4))
        return false;
    // faceStarts carries its leading 0, so it has one entry more than there are faces.
    uint32_t faces = uint32_t(mesh->faceStarts.size() - 1);
    // Writers may give fewer indices than faces; the last one then repeats.
    if (indices > faces || (indices == 0 && faces > 0))
        return false;
    mesh->faceMaterials.resize(indices);
    for (uint32_t& index : mesh->faceMaterials)
        if (!parser.ReadInteger(&index) || index >= materials)
            return false;
    mesh->faceMaterials.resize(faces, indices ? mesh->faceMaterials.back() : 0);
    mesh->materials.clear();
    // Each inline Material child makes a new material. A reference shares the named material
    // defined earlier in the file, and an unknown name fails the whole list.
    bool ok = parser.ReadChildren(
        [&](const std::string& kind, const std::string&) {
            if (kind != "Material")
                return parser.SkipRest();
            auto material = std::make_shared<XMaterial>();
            mesh->materials.push_back(material);
            return ReadMaterial(parser, material.get());
        },
        [&](const std::string& name) {
            auto found = named.find(name);
            if (found == named.end())
                return false;
            mesh->materials.push_back(found->second);
            return true;
        });
    // The materials found must match the declared count; this also keeps every face index, already
    // checked against that count, inside materials.
    return ok && mesh->materials.size() == materials;
}

bool ReadMesh(Parser& parser, const NamedMaterials& named, XMesh* mesh) {
    uint32_t vertices;
    // The vertex count is bounded with 12 bytes per vertex, three floats of at least 4 bytes each.
    if (!parser.ReadCount(&vertices, 12) || !ReadVectors(parser, vertices, &mesh->positions))
        return false;
    if (!ReadFaces(parser, vertices, &mesh->corners, &mesh->faceStarts))
        return false;
    bool haveNormals = false, haveUvs = false, haveMaterials = false;
    bool ok = parser.ReadChildren(
        [&](const std::string& kind, const std::string&) {
            // Only the first child of each kind is read; repeats fall through to SkipRest.
            if (kind == "MeshNormals" && !haveNormals) {
                haveNormals = true;
                uint32_t normals;
                std::vector<uint32_t> starts;
                if (!parser.ReadCount(&normals, 12) ||
                    !ReadVectors(parser, normals, &mesh->normals) ||
                    !ReadFaces(parser, normals, &mesh->cornerNormals, &starts))
                    return false;
                // The normal faces must have exactly the same corner counts as the position faces,
                // so that cornerNormals lines up with corners.
                return starts == mesh->faceStarts &&
                       parser.ReadChildren(
                           [&](const std::string& a, const std::string& b) {
                               return SkipChild(parser, a, b);
                           },
                           [](const std::string&) { return true; });
            }
            if (kind == "MeshTextureCoords" && !haveUvs) {
                haveUvs = true;
                uint32_t count;
                // Texture coordinates must give exactly one pair per vertex.
                if (!parser.ReadCount(&count, 8) || count != vertices)
                    return false;
                mesh->uvs.resize(size_t(count) * 2);
                for (float& value : mesh->uvs)
                    if (!parser.ReadFloat(&value))
                        return false;
                return parser.ReadChildren(
                    [&](const std::string& a, const std::string& b) {
                        return SkipChild(parser, a, b);
                    },
                    [](const std::string&) { return true; });
            }
            if (kind == "MeshMaterialList" && !haveMaterials) {
                haveMaterials = true;
                return ReadMaterialList(parser, named, mesh);
            }
            return parser.SkipRest();
        },
        [](const std::string&) { return true; });
    return ok;
}

// Clamps to [0, 1]. A NaN fails both comparisons and is returned as it is, but ReadFloat has
// already rejected non-finite values.
float Unit(float value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Appends a read mesh to the geometry, one style per distinct material.
void AddMesh(const XMesh& mesh, Geometry* out, D3DRMLOADTEXTURECALLBACK callback, void* argument) {
    // These offsets shift this mesh's indices past everything merged before it.
    uint32_t base = uint32_t(out->positions.size());
    uint32_t normalBase = uint32_t(out->normals.size());
    uint32_t cornerBase = uint32_t(out->corners.size());
    uint32_t styleBase = uint32_t(out->styles.size());
    // True for the first mesh, or when no earlier mesh has lost them. Once they are cleared below,
    // a later mesh finds positions non-empty and cornerNormals empty, so they stay dropped.
    bool hadNormals = out->positions.empty() || !out->cornerNormals.empty();
    bool hadUvs = out->positions.empty() || !out->uvs.empty();

    out->positions.insert(out->positions.end(), mesh.positions.begin(), mesh.positions.end());
    for (uint32_t corner : mesh.corners)
        out->corners.push_back(base + corner);
    for (size_t f = 1; f < mesh.faceStarts.size(); ++f)
        out->faceStarts.push_back(cornerBase + mesh.faceStarts[f]);

    // Normals and texture coordinates stay only when every merged mesh has them.
    if (hadNormals && !mesh.normals.empty()) {
        out->normals.insert(out->normals.end(), mesh.normals.begin(), mesh.normals.end());
        for (uint32_t corner : mesh.cornerNormals)
            out->cornerNormals.push_back(normalBase + corner);
    } else {
        out->normals.clear();
        out->cornerNormals.clear();
    }
    if (hadUvs && !mesh.uvs.empty())
        out->uvs.insert(out->uvs.end(), mesh.uvs.begin(), mesh.uvs.end());
    else
        out->uvs.clear();

    if (mesh.materials.empty()) {
        out->styles.emplace_back();
        // Only the faces added by this mesh get the new style; earlier faces keep theirs.
        out->faceStyles.resize(out->faceStarts.size() - 1, styleBase);
        return;
    }
    // Materials are keyed by pointer, so entries sharing one material become one style. Example:
    // materials [A, B, A] give styleOfMaterial {s, s + 1, s} and only two new styles.
    std::map<const XMaterial*, uint32_t> styleOf;
    std::vector<uint32_t> styleOfMaterial;
    for (const auto& shared : mesh.materials) {
        auto [known, added] = styleOf.emplace(shared.get(), uint32_t(out->styles.size()));
        styleOfMaterial.push_back(known->second);
        if (!added)
            continue;
        const XMaterial& x = *shared;
        FaceStyle style;
        // Only the first three colour components reach the style.
        for (int i = 0; i < 3; ++i)
            style.colour[i] = Unit(x.colour[i]);
        // A negative power becomes 0. NewMaterial may return null, and then no specular or
        // emissive light is set.
        style.material = PrivateAccess::NewMaterial(x.power < 0.0f ? 0.0f : x.power);
        if (style.material) {
            style.material->SetSpecular(Unit(x.specular[0]), Unit(x.specular[1]),
                                        Unit(x.specular[2]));
            style.material->SetEmissive(Unit(x.emissive[0]), Unit(x.emissive[1]),
                                        Unit(x.emissive[2]));
        }
        IDirect3DRMTexture* texture = nullptr;
        // Textures load only through the caller's callback, named by the file name. A negative
        // result leaves the style untextured.
        if (callback && !x.texture.empty() && callback(x.texture.c_str(), argument, &texture) >= 0)
            style.texture = texture;
        out->styles.push_back(style);
    }
    // Every face material index was checked below the list's material count, which equals the size
    // of styleOfMaterial.
    for (uint32_t material : mesh.faceMaterials)
        out->faceStyles.push_back(styleOfMaterial[material]);
}

bool CheckHeader(const uint8_t* data, size_t size, size_t* floatSize) {
    // The file must be in binary form; the last four header bytes choose the float size.
    if (size < 16 || std::memcmp(data, "xof 030", 7) != 0 || (data[7] != '2' && data[7] != '3') ||
        std::memcmp(data + 8, "bin ", 4) != 0)
        return false;
    if (std::memcmp(data + 12, "0032", 4) == 0)
        *floatSize = 4;
    else if (std::memcmp(data + 12, "0064", 4) == 0)
        *floatSize = 8;
    else
        return false;
    return true;
}

} // namespace

// Templates are skipped; named Material objects are kept for references that come after them. Mesh
// objects are read when no name is asked for or when the object name matches. Any error returns
// before out is touched.
RMRESULT ReadXFile(const uint8_t* data, size_t size, const char* name, Geometry* out,
                   D3DRMLOADTEXTURECALLBACK callback, void* argument) {
    size_t floatSize;
    if (!data || !CheckHeader(data, size, &floatSize))
        return D3DRMERR_BADFILE;
    Parser parser(data, size, floatSize);
    NamedMaterials materials;
    std::vector<XMesh> meshes;
    while (!parser.AtEnd()) {
        Token token;
        if (!parser.Next(&token))
            return D3DRMERR_BADFILE;
        // A template declaration is its name, a brace and a body, and the body is skipped whole.
        if (token.kind == kTemplate) {
            Token templateName, brace;
            if (!parser.Next(&templateName) || templateName.kind != kName || !parser.Next(&brace) ||
                brace.kind != kOpenBrace || !parser.SkipRest())
                return D3DRMERR_BADFILE;
            continue;
        }
        if (token.kind != kName)
            return D3DRMERR_BADFILE;
        std::string kind(reinterpret_cast<const char*>(token.record), token.count);
        std::string objectName;
        if (!parser.ReadObjectStart(&objectName))
            return D3DRMERR_BADFILE;
        bool ok;
        if (kind == "Mesh" && (!name || objectName == name)) {
            meshes.emplace_back();
            ok = ReadMesh(parser, materials, &meshes.back());
        } else if (kind == "Material") {
            auto material = std::make_shared<XMaterial>();
            ok = ReadMaterial(parser, material.get());
            // An unnamed material cannot be referenced. A later one with the same name replaces it
            // for meshes that come after, while meshes already read keep the earlier one through
            // their shared pointer.
            if (!objectName.empty())
                materials[objectName] = material;
        } else {
            ok = parser.SkipRest();
        }
        if (!ok)
            return D3DRMERR_BADFILE;
    }
    // The file parsed, but it held no mesh, or none with the requested name.
    if (meshes.empty())
        return D3DRMERR_NOTFOUND;

    out->ReleaseStyles();
    out->positions.clear();
    out->uvs.clear();
    out->normals.clear();
    out->corners.clear();
    out->cornerNormals.clear();
    // faceStarts starts with its single 0, so AddMesh appends only the end offset of each face.
    out->faceStarts.assign(1, 0);
    out->faceStyles.clear();
    for (const XMesh& mesh : meshes)
        AddMesh(mesh, out, callback, argument);
    return D3DRM_OK;
}

} // namespace rmcore
