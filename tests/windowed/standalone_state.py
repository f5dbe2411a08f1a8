#!/usr/bin/env python3
"""Reads and writes the plug-in state that JUCE's standalone host keeps under
"filterState" in its settings file: JUCE's own base64 flavour (the byte count,
a dot, then 6-bit groups taken little-endian from a custom alphabet) around
the plug-in's state block (magic "VC2!", text length, XML text, zero byte).

usage:
  standalone_state.py write <settings-file> <state-xml>   seed a settings file
  standalone_state.py param <settings-file> <param-id>    print a saved parameter's value
  standalone_state.py attribute <settings-file> <name>    print an attribute of the saved state
"""
import struct
import sys
import xml.etree.ElementTree as ET

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
MAGIC = 0x21324356


def juce_base64(data):
    bits = int.from_bytes(data, "little")
    count = len(data) * 8 // 6 + 1
    return "%d.%s" % (len(data), "".join(ALPHABET[(bits >> (6 * i)) & 63] for i in range(count)))


def from_juce_base64(text):
    size, _, chars = text.partition(".")
    bits = 0
    for i, c in enumerate(chars):
        bits |= ALPHABET.index(c) << (6 * i)
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def state_block(xml_text):
    body = xml_text.encode("utf-8")
    return struct.pack("<II", MAGIC, len(body)) + body + b"\0"


def state_xml(block):
    magic, length = struct.unpack_from("<II", block)
    if magic != MAGIC:
        sys.exit("not a plug-in state block")
    return block[8:8 + length].rstrip(b"\0").decode("utf-8")


def write(settings, xml_text):
    root = ET.Element("PROPERTIES")
    ET.SubElement(root, "VALUE", name="filterState", val=juce_base64(state_block(xml_text)))
    ET.ElementTree(root).write(settings, encoding="UTF-8", xml_declaration=True)


def saved_state(settings):
    for value in ET.parse(settings).getroot().iter("VALUE"):
        if value.get("name") == "filterState":
            return ET.fromstring(state_xml(from_juce_base64(value.get("val"))))
    sys.exit("no filterState in %s" % settings)


def param(settings, param_id):
    for p in saved_state(settings).iter("PARAM"):
        if p.get("id") == param_id:
            return p.get("value")
    sys.exit("no parameter %s in the saved state" % param_id)


def attribute(settings, name):
    """An attribute of the state's root element; empty when absent."""
    return saved_state(settings).get(name, "")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "param":
        print(param(sys.argv[2], sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "attribute":
        print(attribute(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
