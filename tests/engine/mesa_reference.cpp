/*
 * Draws a ReferenceScene off screen with Mesa's OpenGL into an RGBA byte buffer, so its pixels can
 * be compared with the engine's. The constructor expands every face into fan triangles with one
 * normal per face, then sets up the projection, fixed-function lighting, material, depth test,
 * culling and any texture, and points the client arrays at the expanded vectors. With
 * lightAtCentres set, it instead lights one point per face through feedback mode and draws with
 * those colours, lighting off. Render then only re-aims the projection, clears and draws the
 * stored arrays in the context the constructor made current.
 */
#include "mesa_reference.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace enginetest {

MesaRenderer::MesaRenderer(const ReferenceScene& given) : scene(given) {
    // Four bytes per pixel, handed to OSMesa as the colour buffer, so it must be sized before the
    // context is bound to it.
    pixels.assign(size_t(scene.width) * scene.height * 4, 0);
    context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    // If the context cannot be made or bound, nothing else is set up.
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE,
                                       GLsizei(scene.width), GLsizei(scene.height)))
        return;
    // Triangles as fans, each corner with its face's normal.
    const bool normalsGiven = !scene.faceNormals.empty();
    for (size_t f = 0; f < scene.faces.size(); ++f) {
        const auto& face = scene.faces[f];
        auto p = [&](uint32_t corner, int c) { return scene.positions[3 * face[corner] + c]; };
        // Without given normals, each face gets the unit cross product of its first two edges; for
        // corners (0,0,0), (1,0,0), (0,1,0) that is (0,0,1). Pushing them in face order keeps face
        // f's normal at 3 * f.
        if (!normalsGiven) {
            float a[3], b[3];
            for (int c = 0; c < 3; ++c) {
                a[c] = p(1, c) - p(0, c);
                b[c] = p(2, c) - p(0, c);
            }
            const float cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                    a[0] * b[1] - a[1] * b[0]};
            const float length =
                std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
            for (int c = 0; c < 3; ++c)
                scene.faceNormals.push_back(cross[c] / length);
        }
        const float* n = &scene.faceNormals[3 * f];
        // A face of n corners gives n - 2 triangles (0,i,i+1); a quad gives (0,1,2) and (0,2,3).
        for (size_t i = 1; i + 1 < face.size(); ++i)
            for (uint32_t corner : {uint32_t(0), uint32_t(i), uint32_t(i + 1)}) {
                for (int c = 0; c < 3; ++c) {
                    vertices.push_back(p(corner, c));
                    normals.push_back(n[c]);
                }
                // coords gains one pair per vertex only when the scene has coordinates, so it
                // stays aligned with vertices.
                if (!scene.uvs.empty()) {
                    coords.push_back(scene.uvs[2 * face[corner]]);
                    coords.push_back(scene.uvs[2 * face[corner] + 1]);
                }
            }
    }
    glViewport(0, 0, GLsizei(scene.width), GLsizei(scene.height));
    SetProjection(0.0f, 0.0f);
    // SetProjection leaves the model-view matrix current, so this resets it; the light below is
    // therefore placed before the z flip.
    glLoadIdentity();
    // Light in eye space, where the camera looks along -z.
    float toward[4] = {scene.toward[0], scene.toward[1], -scene.toward[2], 0.0f};
    float zero[4] = {0, 0, 0, 1};
    float light[4] = {scene.light, scene.light, scene.light, 1};
    float ambient[4] = {scene.ambient, scene.ambient, scene.ambient, 1};
    float colour[4] = {scene.colour, scene.colour, scene.colour, 1};
    float emissive[4] = {scene.emissive, scene.emissive, scene.emissive, 1};
    float specular[4] = {scene.specular, scene.specular, scene.specular, 1};
    // A w of 0 makes this a directional light; its direction is taken through the identity
    // model-view, which is why it must come before glScalef.
    glLightfv(GL_LIGHT0, GL_POSITION, toward);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    // The light adds no ambient of its own: the scene's ambient comes only from the light model.
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // The engine's highlights look from the camera, not from infinitely far.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, scene.power);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Seen on screen, front faces run clockwise, as in the engine.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glScalef(1, 1, -1); // the engine's z grows away from the camera
    if (scene.texture) {
        std::vector<uint8_t> rgb;
        // Worked numbers: red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132.
        for (uint32_t i = 0; i < scene.textureWidth * scene.textureHeight; ++i) {
            // Each channel's top bits repeated below, as the engine reads them.
            const uint32_t t = scene.texture[i], r = t >> 11, g = (t >> 5) & 63, b = t & 31;
            rgb.push_back(uint8_t(r << 3 | r >> 2));
            rgb.push_back(uint8_t(g << 2 | g >> 4));
            rgb.push_back(uint8_t(b << 3 | b >> 2));
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows are tightly packed three bytes per texel; the default alignment of 4 would misread
        // a width of 5, whose rows are 15 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(scene.textureWidth),
                     GLsizei(scene.textureHeight), 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // The texel is multiplied by the lit colour of the face.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    if (scene.lightAtCentres)
        LightAtCentres();
    glClearColor(0, 0, 0, 0);
}

void MesaRenderer::SetProjection(float shiftX, float shiftY) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One pixel spans 2 / width units after projection; y is negated because the shift runs down
    // while GL's y runs up.
    glTranslatef(2.0f * shiftX / float(scene.width), -2.0f * shiftY / float(scene.height), 0.0f);
    // Pixels per unit at the front plane: 480 * 0.5 * 1 / 0.5 = 480 for 640 x 480 with the
    // defaults, so halfX is about 0.667 and halfY 0.5.
    float scale = std::min(scene.width, scene.height) * 0.5f * scene.front / scene.field;
    float halfX = scene.width * 0.5f / scale * scene.front;
    float halfY = scene.height * 0.5f / scale * scene.front;
    glFrustum(-halfX, halfX, -halfY, halfY, scene.front, scene.back);
    glMatrixMode(GL_MODELVIEW);
}

// Mesa lights one point per face, at its centre with its normal, and hands
// back the colour through feedback; the face is then drawn in that colour.
// The projection lets every centre through, wherever the face lies.
void MesaRenderer::LightAtCentres() {
    // Eight floats per point: the token, x, y, z and four colour values.
    std::vector<GLfloat> feedback(8 * scene.faces.size());
    glFeedbackBuffer(GLsizei(feedback.size()), GL_3D_COLOR, feedback.data());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1e6, 1e6, -1e6, 1e6, -1e6, 1e6);
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    for (size_t f = 0; f < scene.faces.size(); ++f) {
        float centre[3] = {0, 0, 0};
        for (uint32_t corner : scene.faces[f])
            for (int c = 0; c < 3; ++c)
                centre[c] += scene.positions[3 * corner + c] / float(scene.faces[f].size());
        glNormal3fv(&scene.faceNormals[3 * f]);
        glVertex3fv(centre);
    }
    glEnd();
    // Leaving feedback mode returns the number of values written, or a negative count if the
    // buffer overflowed.
    const GLint used = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Each point: its token, x, y, z, then red, green, blue, alpha. Faces
    // left unlit, should any point be lost, come out black.
    const bool complete = used == GLint(feedback.size());
    for (size_t f = 0; f < scene.faces.size(); ++f) {
        const GLfloat* colour = complete ? &feedback[8 * f + 4] : nullptr;
        // 3 * (n - 2) vertices per face, as the fan expansion made, so colours lines up with
        // vertices.
        for (size_t i = 0; i < 3 * (scene.faces[f].size() - 2); ++i)
            for (int c = 0; c < 4; ++c)
                colours.push_back(colour ? colour[c] : 0.0f);
    }
    // With lighting off, the colour array is used as given, still modulated by any texture.
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colours.data());
}

MesaRenderer::~MesaRenderer() {
    if (context)
        OSMesaDestroyContext(context);
}

void MesaRenderer::Render(float shiftX, float shiftY) {
    // The projection is set again each time so the shift applies to this picture only.
    SetProjection(shiftX, shiftY);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 3));
    // Waits for Mesa to finish writing the buffer before At reads it.
    glFinish();
}

} // namespace enginetest
