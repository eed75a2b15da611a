#!/usr/bin/env python3
"""Writes the class-list PDF files the parser tests read, with no PDF library: each cell is
placed as its own text run in the standard Helvetica font, some names split into two runs,
the title and the header repeated on every page, the way the school system's report engine
lays them out. Beside each list it writes the rows a reader must find (tab-separated:
school number, given names, surname, class), and it writes one copy locked by a password.

Run from this folder: python3 make_class_lists.py
"""
import hashlib
import struct

PAGE_HEIGHT = 842
ROWS_PER_PAGE = 12
# Turkish letters outside WinAnsi get codes of their own through /Differences.
EXTRA_GLYPHS = {"İ": "Idotaccent", "ı": "dotlessi", "Ş": "Scedilla", "ş": "scedilla",
                "Ğ": "Gbreve", "ğ": "gbreve"}
EXTRA_CODES = {ch: 128 + i for i, ch in enumerate(EXTRA_GLYPHS)}

GIVEN = ["AYŞE NUR", "İSMAİL", "ILGIN", "ÇAĞLA", "ÖZGÜR", "ŞÜKRÜ", "GÜLŞEN", "IŞIL", "MEHMET ALİ",
         "DOĞAN", "ÜMİT", "EBRU", "İPEK", "CEYDA"]
SURNAMES = ["YILDIRIM", "ÖZTÜRK", "ŞAHİN", "DOĞAN", "ÇELİK", "AĞAOĞLU", "KILIÇ", "GÜNEŞ",
            "ERKEKOĞLU", "İNCE", "TAŞ", "ÜNAL"]

# (school, class title, class as the reader writes it, student count)
CLASSES = [
    ("Atatürk Anadolu Lisesi", "10. Sınıf / B Şubesi", "10/B", 17),
    ("Atatürk Anadolu Lisesi", "11. Sınıf / E Şubesi", "11/E", 9),
    ("İmam Hatip Ortaokulu", "6. SINIF / C ŞUBESİ", "6/C (İHO)", 14),
]


def encode(text):
    out = bytearray()
    for ch in text:
        if ch in EXTRA_CODES:
            out.append(EXTRA_CODES[ch])
        else:
            out += ch.encode("cp1252")
    return bytes(out).replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")


def text_run(x, top, text, size=9):
    baseline = PAGE_HEIGHT - top - size
    return b"BT /F1 %d Tf %.2f %.2f Td (" % (size, x, baseline) + encode(text) + b") Tj ET\n"


def split_runs(x, top, text):
    """A name in two runs that meet without a gap, as the report engine sometimes writes."""
    half = len(text) // 2
    width = helvetica_width(text[:half])
    return text_run(x, top, text[:half]) + text_run(x + width, top, text[half:])


# Helvetica widths per 1000 units for the letters used here (from the standard metrics).
WIDTHS = {**{c: 667 for c in "ABEKPSVXYÇŞĞ"}, **{c: 722 for c in "CDHNRUÜ"},
          **{c: 778 for c in "GOÖ"}, **{c: 611 for c in "FTZ"}, **{c: 278 for c in "IİJ"},
          "L": 556, "M": 833, "W": 944, " ": 278}


def helvetica_width(text, size=9):
    return sum(WIDTHS.get(c, 600) for c in text) * size / 1000.0


def page_content(school, title, students, first_seq):
    out = text_run(40, 28, school, 11) + text_run(40, 50, title, 11)
    for x, label in ((40, "S.No"), (80, "Öğrenci"), (118, "No"), (170, "Adı"), (320, "Soyadı"),
                     (470, "Cinsiyeti")):
        out += text_run(x, 110, label)
    for i, (no, given, surname, gender) in enumerate(students):
        top = 130 + 22 * i
        out += text_run(40, top, str(first_seq + i)) + text_run(80, top, no)
        out += split_runs(170, top, given) if i % 3 == 1 else text_run(170, top, given)
        out += text_run(320, top, surname) + text_run(470, top, gender)
    return out


def students_of(class_index, count):
    rows = []
    for i in range(count):
        n = class_index * 100 + i
        rows.append((str(1000 + n), GIVEN[n % len(GIVEN)], SURNAMES[(n * 7) % len(SURNAMES)],
                     "Kız" if n % 2 else "Erkek"))
    return rows


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")


class Locking:
    """The standard security handler, revision 2 (40-bit RC4), with a user password."""

    def __init__(self, user_password, file_id):
        user = (user_password + PAD)[:32]
        owner_key = hashlib.md5((b"sahip" + PAD)[:32]).digest()[:5]
        self.owner = rc4(owner_key, user)
        self.permissions = -4
        self.key = hashlib.md5(user + self.owner + struct.pack("<i", self.permissions)
                               + file_id).digest()[:5]
        self.user = rc4(self.key, PAD)

    def stream(self, number, data):
        object_key = hashlib.md5(self.key + struct.pack("<I", number)[:3] + b"\0\0").digest()[:10]
        return rc4(object_key, data)

    def dictionary(self):
        return (b"<< /Filter /Standard /V 1 /R 2 /O <" + self.owner.hex().encode() + b"> /U <"
                + self.user.hex().encode() + b"> /P %d >>" % self.permissions)


def write_pdf(path, contents, locking=None, file_id=b"0123456789abcdef"):
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
               3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type "
                  b"/Encoding /BaseEncoding /WinAnsiEncoding /Differences [128 "
                  + b" ".join(b"/" + g.encode() for g in EXTRA_GLYPHS.values()) + b"] >> >>"}
    kids = []
    for i, content in enumerate(contents):
        page_number, content_number = 4 + 2 * i, 5 + 2 * i
        kids.append(b"%d 0 R" % page_number)
        objects[page_number] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources"
                                b" << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content_number)
        data = locking.stream(content_number, content) if locking else content
        objects[content_number] = b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
    objects[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(contents)
    if locking:
        objects[len(objects) + 1] = locking.dictionary()
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for number in sorted(objects):
        out += b"%010d 00000 n \n" % offsets[number]
    trailer = b"<< /Size %d /Root 1 0 R /ID [<%s> <%s>]" % (len(objects) + 1, file_id.hex().encode(),
                                                          file_id.hex().encode())
    if locking:
        trailer += b" /Encrypt %d 0 R" % len(objects)
    out += b"trailer\n" + trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with open(path, "wb") as f:
        f.write(out)


def main():
    contents, expected = [], []
    for class_index, (school, title, classroom, count) in enumerate(CLASSES):
        students = students_of(class_index, count)
        for start in range(0, count, ROWS_PER_PAGE):
            contents.append(page_content(school, title, students[start:start + ROWS_PER_PAGE],
                                         start + 1))
        expected += ["\t".join((no, given, surname, classroom)) for no, given, surname, _ in students]
    write_pdf("eokul_three_classes.pdf", contents)
    with open("eokul_three_classes.tsv", "w", encoding="utf-8") as f:
        f.write("\n".join(expected) + "\n")
    file_id = b"fedcba9876543210"
    write_pdf("eokul_locked.pdf", contents[:1], Locking(b"gizli", file_id), file_id)


if __name__ == "__main__":
    main()
