"""The resources of a built 32-bit Windows program, read straight from its
file: every entry of the resource directory with its bytes, dialog templates
field by field, and a copy of the program with one resource renamed."""

import shutil
import struct
from dataclasses import dataclass

RT_DIALOG = 5
# Ordinals that stand for the predefined control classes in a template.
CONTROL_CLASSES = {0x80: "button", 0x81: "edit", 0x82: "static"}


@dataclass
class Resource:
    type: object  # an ordinal (int) or a name (str), as are name and language
    name: object
    language: int
    data: bytes
    name_entry: int  # file offset of the name's directory entry


def read_resources(path):
    with open(path, "rb") as file:
        image = file.read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0" or struct.unpack_from("<H", image, pe + 24)[0] != 0x10B:
        raise ValueError(f"{path} is no 32-bit Windows program")
    section_count, optional_size = struct.unpack_from("<H", image, pe + 6)[0], \
        struct.unpack_from("<H", image, pe + 20)[0]
    table = pe + 24 + optional_size
    sections = [struct.unpack_from("<IIII", image, table + 40 * i + 8)
                for i in range(section_count)]

    def offset(rva):
        for virtual_size, address, raw_size, raw in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError(f"address {rva:#x} lies in no section")

    # The resource directory is the third entry of the optional header's table.
    base = offset(struct.unpack_from("<I", image, pe + 24 + 96 + 2 * 8)[0])

    def name_of(field):
        if not field & 0x80000000:
            return field
        at = base + (field & 0x7FFFFFFF)
        length = struct.unpack_from("<H", image, at)[0]
        return image[at + 2:at + 2 + 2 * length].decode("utf-16-le")

    def entries(directory):
        at = base + (directory & 0x7FFFFFFF)
        named, numbered = struct.unpack_from("<HH", image, at + 12)
        for entry in range(at + 16, at + 16 + 8 * (named + numbered), 8):
            name, target = struct.unpack_from("<II", image, entry)
            yield entry, name_of(name), target

    resources = []
    for _, kind, names in entries(0):
        for name_entry, name, languages in entries(names):
            for _, language, leaf in entries(languages):
                address, size = struct.unpack_from("<II", image, base + leaf)
                start = offset(address)
                resources.append(Resource(kind, name, language, image[start:start + size],
                                          name_entry))
    return resources


def find_resource(path, kind, name):
    found = [r for r in read_resources(path) if r.type == kind and r.name == name]
    if len(found) != 1:
        raise LookupError(f"{path}: {len(found)} resources of type {kind} named {name}")
    return found[0]


def copy_renaming(path, copy, kind, name, new_name):
    """Copies the program with the resource's numeric name changed, so that it
    is no longer found under its old one. new_name has to keep the directory's
    order: between the neighbours of the old name."""
    entry = find_resource(path, kind, name).name_entry
    shutil.copy(path, copy)
    with open(copy, "r+b") as file:
        file.seek(entry)
        file.write(struct.pack("<I", new_name))


class _Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, layout):
        values = struct.unpack_from("<" + layout, self.data, self.at)
        self.at += struct.calcsize("<" + layout)
        return values

    def name_or_ordinal(self):
        """A string, or the ordinal that stands in its place (an int)."""
        if self.take("H")[0] == 0xFFFF:
            return self.take("H")[0]
        self.at -= 2
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        text = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return text

    def align(self):
        self.at += -self.at % 4


def read_dialog(data):
    """A plain (not extended) dialog template as a dict; its controls, in
    template order, as a list of dicts. Control ids of 0xFFFF read as -1 and
    predefined classes by their lower-case names."""
    if data[2:4] == b"\xff\xff":
        raise ValueError("extended dialog templates are not read here")
    reader = _Reader(data)
    style, extended, count, x, y, width, height = reader.take("IIHhhhh")
    dialog = {"style": style, "extended_style": extended, "position": (x, y),
              "size": (width, height), "menu": reader.name_or_ordinal(),
              "class": reader.name_or_ordinal(), "title": reader.name_or_ordinal(),
              "font": None, "controls": []}
    if style & 0x40:  # DS_SETFONT
        points = reader.take("H")[0]
        dialog["font"] = (reader.name_or_ordinal(), points)
    for _ in range(count):
        reader.align()
        style, extended, x, y, width, height, control_id = reader.take("IIhhhhH")
        kind = reader.name_or_ordinal()
        text = reader.name_or_ordinal()
        creation_data = reader.take("H")[0]
        reader.at += creation_data
        dialog["controls"].append({
            "id": -1 if control_id == 0xFFFF else control_id,
            "class": CONTROL_CLASSES.get(kind) if isinstance(kind, int) else kind.lower(),
            "text": text, "position": (x, y), "size": (width, height), "style": style,
            "extended_style": extended})
    return dialog


def dialog_template(path, dialog_id):
    return read_dialog(find_resource(path, RT_DIALOG, dialog_id).data)
