// Builds 3DS files byte by byte for the reader's tests, the app tests and the
// fuzz seeds: chunks wrapped around their payloads, meshes, materials and the
// fixture files the tests share. No test framework here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../fixture_bytes.h"

namespace fix3ds {

using fixbytes::F32;
using fixbytes::U16;
using fixbytes::U32;

// A name with its terminator.
inline std::string Str(const std::string& s) { return s + std::string(1, '\0'); }

// A chunk: id, the length of header and payload, then the payload.
inline std::string Chunk(uint16_t id, const std::string& payload) {
    return U16(id) + U32(static_cast<uint32_t>(payload.size() + 6)) + payload;
}

struct Mesh {
    std::string name;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint16_t, 3>> faces;
    std::vector<std::array<float, 2>> uvs;     // no texture-coordinate chunk when empty
    std::vector<std::string> faceMaterials;    // one face-material chunk each, in the face list
};

inline std::string VertexList(const std::vector<std::array<float, 3>>& vertices) {
    std::string p = U16(static_cast<uint16_t>(vertices.size()));
    for (const auto& v : vertices) p += F32(v[0]) + F32(v[1]) + F32(v[2]);
    return Chunk(0x4110, p);
}

inline std::string UvList(const std::vector<std::array<float, 2>>& uvs) {
    std::string p = U16(static_cast<uint16_t>(uvs.size()));
    for (const auto& t : uvs) p += F32(t[0]) + F32(t[1]);
    return Chunk(0x4140, p);
}

// The face list with its face-material chunks (each naming every face) nested after the faces.
inline std::string FaceList(const Mesh& m) {
    std::string p = U16(static_cast<uint16_t>(m.faces.size()));
    for (const auto& f : m.faces) p += U16(f[0]) + U16(f[1]) + U16(f[2]) + U16(7);
    for (const std::string& material : m.faceMaterials) {
        std::string faces = U16(static_cast<uint16_t>(m.faces.size()));
        for (size_t i = 0; i < m.faces.size(); ++i) faces += U16(static_cast<uint16_t>(i));
        p += Chunk(0x4130, Str(material) + faces);
    }
    // A smoothing-group chunk the reader skips.
    p += Chunk(0x4150, std::string(4 * m.faces.size(), '\1'));
    return Chunk(0x4120, p);
}

inline std::string MeshObject(const Mesh& m) {
    std::string mesh = VertexList(m.vertices);
    if (!m.uvs.empty()) mesh += UvList(m.uvs);
    mesh += Chunk(0x4160, std::string(48, '\0'));  // a local axis chunk the reader skips
    mesh += FaceList(m);
    return Chunk(0x4000, Str(m.name) + Chunk(0x4100, mesh));
}

// A material; the map file name sits in a texture map chunk as exporters write it.
inline std::string Material(const std::string& name, const std::string& mapFile) {
    std::string p = Chunk(0xA000, Str(name));
    p += Chunk(0xA010, Chunk(0x0011, std::string(3, '\x80')));  // ambient colour, skipped
    if (!mapFile.empty()) p += Chunk(0xA200, Chunk(0x0030, U16(100)) + Chunk(0xA300, Str(mapFile)));
    return Chunk(0xAFFF, p);
}

// A light object: no mesh, so no record.
inline std::string Light(const std::string& name) {
    return Chunk(0x4000, Str(name) + Chunk(0x4600, F32(1) + F32(2) + F32(3)));
}

// The main chunk around a version chunk and one editor chunk.
inline std::string File(const std::string& editorChildren) {
    return Chunk(0x4D4D, Chunk(0x0002, U32(3)) + Chunk(0x3D3D, Chunk(0x3D3E, U32(3)) + editorChildren));
}

// A unit square in z = 0 (two faces) whose corners carry texture coordinates.
inline Mesh Square(const std::string& name, float x, const std::string& material) {
    Mesh m;
    m.name = name;
    m.vertices = {{{x, 0, 0}}, {{x + 1, 0, 0}}, {{x + 1, 1, 0}}, {{x, 1, 0}}};
    m.faces = {{{0, 1, 2}}, {{0, 2, 3}}};
    m.uvs = {{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 0.25f}}};
    if (!material.empty()) m.faceMaterials = {material};
    return m;
}

// Two materials (one with a map given with a Windows folder), a light, and two
// textured squares using the mapped material, a third square using the plain one.
inline std::string TexturedFile() {
    return File(Material("wood", "C:\\maps\\wood.png") + Material("plain", "") + Light("lamp") +
                MeshObject(Square("left", 0, "wood")) + MeshObject(Square("right", 2, "wood")) +
                MeshObject(Square("grey", 4, "plain")));
}

// A folded strip of n x 1 quads with corners shared between faces, for normals
// and speed: 2n faces, one mesh.
inline Mesh Strip(int quads) {
    Mesh m;
    m.name = "strip";
    for (int i = 0; i <= quads; ++i) {
        const float z = (i % 2) ? 1.0f : 0.0f;
        m.vertices.push_back({{static_cast<float>(i), 0, z}});
        m.vertices.push_back({{static_cast<float>(i), 1, z}});
    }
    for (int i = 0; i < quads; ++i) {
        const uint16_t a = static_cast<uint16_t>(2 * i), b = static_cast<uint16_t>(a + 1);
        const uint16_t c = static_cast<uint16_t>(a + 2), d = static_cast<uint16_t>(a + 3);
        m.faces.push_back({{a, c, d}});
        m.faces.push_back({{a, d, b}});
    }
    return m;
}

}  // namespace fix3ds
