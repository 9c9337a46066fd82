// Writes the emblem's mesh, its texture picture and the program's icon, all
// from the one shape description.
#include "bmp.h"
#include "emblem_mesh.h"
#include "emblem_paint.h"
#include "ico.h"
#include "xfile.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<IconImage> icons;
    for (int size : {32, 16}) {
        EmblemIcon icon = MakeEmblemIcon(size);
        icons.push_back(IconImage{icon.picture, 8, icon.transparent});
    }
    bool ok =
        WriteFileBytes(dir + "/emblem.x", EncodeMeshXFile(BuildEmblemMesh(), "kelto256.bmp")) &&
        WriteFileBytes(dir + "/emblem.bmp", EncodeBmp8(MakeEmblemTexture())) &&
        WriteFileBytes(dir + "/emblem.ico", EncodeIcon(icons));
    return ok ? 0 : 1;
}
