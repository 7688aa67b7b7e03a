#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/: small valid inputs
(and a few near misses) from which the fuzzers start. Run it again after changing it; the
files are committed. The regression inputs in fuzz/regressions/ are kept by hand."""
import io
import pathlib
import shutil
import struct
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
DATE = (2024, 5, 6, 12, 0, 0)


def zip_bytes(entries, comment=b""):
    """entries: (name, data, deflate); a name that is not ASCII is stored as UTF-8, flagged."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for name, data, deflate in entries:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
            z.writestr(info, data, compresslevel=9 if deflate else None)
        z.comment = comment
    return buf.getvalue()


def text(n):
    return "".join(f"line {i * 7919 % 100003}\r\n" for i in range(n)).encode()


def trailer_input(tail_length, tail_byte, payload, shape=0x10, table=0, table_size=0):
    """The default shape is a PE32 program whose certificate table offset, taken literally, is 0:
    an unsigned setup. Otherwise the offset counts from 16 bytes below the lowest trailer
    position (400000), so 29 is just after a trailer at the payload's start."""
    return (struct.pack("<I", tail_length)[:3] + tail_byte + bytes([shape]) +
            struct.pack("<II", table, table_size) + payload)


def pe32_headers(table, table_size):
    """PE headers as a payload's bytes: the signature, the file header, the optional header with
    16 directories, the fifth naming the certificate table."""
    optional = bytearray(96 + 16 * 8)
    struct.pack_into("<H", optional, 0, 0x10B)
    struct.pack_into("<I", optional, 92, 16)
    struct.pack_into("<II", optional, 96 + 32, table, table_size)
    return b"PE\0\0" + bytes(20) + bytes(optional)


SEEDS = {
    "trailer": {
        "at-lowest-position": trailer_input(0, b"\0", b"ZYX0000093488"),
        "bytes-after-trailer": trailer_input(4096, b"\0", b"xxZYX0000000100"),
        "digits-into-the-tail": trailer_input(65535, b"0", b"ZYX00000"),
        "near-the-block-edge": trailer_input(0x10000 | 0x8000, b"\0", b"ZYX0000000077"),
        "value-one-passed-over": trailer_input(20, b"Z", b"ZYX0000000042ZYX0000000001"),
        "signed": trailer_input(1, b"-", b"ZYX-000000001ZYX+000000500"),
        "not-a-number": trailer_input(0, b"\0", b"ZYX00000 0001"),
        "too-short": trailer_input(0, b"\0", b"ZYX000009348"),
        "digits-only": b"0000093488",
        "signed-setup": trailer_input(0, b"\0", b"ZYX0000093488" + bytes(8) + b"ZYX0000000100", 0, 29, 21),
        "signed-pe32-plus": trailer_input(0, b"\0", b"ZYX0000093488ZYX0000000100", 1, 29, 13),
        "table-inside-the-trailer": trailer_input(0, b"\0", b"ZYX0000000100ZYX0000093488", 0, 41, 14),
        "table-below-the-lowest-position": trailer_input(0, b"\0", b"ZYX0000093488", 0, 0, 13),
        "table-beyond-the-end": trailer_input(4096, b"\0", b"ZYX0000093488", 0x10, 0xFFFFFFF0, 8),
        "too-few-directories": trailer_input(0, b"\0", b"ZYX0000093488ZYX0000000100", 0x08, 29, 13),
        "headers-in-the-payload": trailer_input(0, b"\0", pe32_headers(400261, 13) + b"ZYX0000093488"
                                                + b"ZYX0000000100", 3),
    },
    "zip_reader": {
        "header-archive.zip": zip_bytes([
            ("qzsetup.ini", b"[Setup]\r\nAppName=Demo\r\n", True),
            ("Englishqz.lng", b"\xef\xbb\xbf[Info]\r\nid=1033\r\n", True),
            ("tools/", b"", False),
            ("tools/unzip.exe", b"MZ" + bytes(200), True),
            ("raw.txt", b"stored", False),
        ]),
        "one-entry.zip": zip_bytes([("0.dat", text(40), True)]),
        "many-output-buffers.zip": zip_bytes([("0.dat", b"a line of text\r\n" * 6000, True)]),
        # "cafX.txt" becomes a code page 437 name (no UTF-8 flag) below.
        "utf8-and-cp437-names.zip": zip_bytes([("Größe/ä.txt", b"x", True), ("cafX.txt", b"y", False)])
                                    .replace(b"cafX.txt", b"caf\x82.txt"),
        "unsafe-names.zip": zip_bytes([("good.txt", b"g", True), ("../evil.txt", b"e", True),
                                       ("CON", b"c", False), ("a\\..\\b", b"b", False)]),
        "with-comment.zip": zip_bytes([("a", b"aaaa", True)], comment=b"PK\x05\x06 inside a comment"),
        "empty.zip": zip_bytes([]),
    },
    "file_archive": {
        "deflated.zip": zip_bytes([("0.dat", text(40), True)]),
        "stored.zip": zip_bytes([("0.dat", text(40), False)]),
        "many-output-buffers.zip": zip_bytes([("0.dat", b"a line of text\r\n" * 6000, True)]),
        "empty-entry.zip": zip_bytes([("0.dat", b"", True)]),
        "second-entry-ignored.zip": zip_bytes([("0.dat", b"x", True), ("other", b"ignored", True)]),
        "folder-entry.zip": zip_bytes([("folder/", b"", False)]),
    },
    "ini_document": {
        "setup.ini": (HERE.parent / "examples/demo/qzsetup.ini").read_bytes(),
        "utf16le.lng": "\ufeff[Info]\r\nid=1031\r\nlng=de\r\n[Buttons]\r\n0=&Weiter\r\n".encode("utf-16-le"),
        "utf16be.lng": "\ufeff[Info]\r\nid=1036\r\n".encode("utf-16-be"),
        "ansi.ini": b"[Font]\nTextSize=8\rHeaderSize=0x0A\r\n[Texte]\n1=\x80 \x9c\xe9\n",
        "rules.ini": b"key before=any section\n  [ Setup ] \n ;comment\nA = 1 = 2\n[setup]\na=shadowed\n"
                     b"noequals\n[]\n=empty key\n[Files]\n0=\n",
    },
    "entry_list": {
        "files": "<InstallDir>\\MyApp.exe?bin\\MyApp.exe?1?-1".encode(),
        "variable": "<UserNameVar>*?HKCU\\Software\\Demo*?Name*?STRING*?MSG(Hello)*?DEFAULT".encode(),
        "halt": "<V>*?HKEY_LOCAL_MACHINE\\Software*?x*?DWORD*?HALT(Not installed)*?64-BIT".encode(),
        "trailing-separator": b"a*?b*?",
        "line-breaks": b"a\r\nb\rc\n*?d",
        "per-user": "<ProgramFiles>\\<CommonFiles>\\<commondocuments>?1?2?0".encode(),
        "registry": "HKCU\\Software\\Vendor\\App\\*?Data*?REG_BINARY*?0A,FF,1*?Yes*?Yes*?64-BIT".encode(),
        "extension": "qzd*?<InstallDir>\\App.exe*?Demo document*?*?-101".encode(),
    },
    "variable_text": {
        "user-and-built-in": "<Dest>\\<AppName> <%TEMP%> <ExitCode><#>\nU<Dest>?<InstallDir>\\bin\nB9:C:\\App\\\n"
                             "B27:Demo\nETEMP=C:\\Temp\nX7".encode(),
        "failing-row": b"<Desktop>;<StartMenu>\nB17!\nB18:S",
        "hidden-built-in": b"<AppName>\nU<AppName>?Mine",
        "doubling": b"A\n" + b"UA?AA\n" * 28,
        "environment-twice": b"<%A%><%B%>%>\nEA=<AppName><#>\nEB=b",
        "small-limit": b"ab<#>\nUa?aaaa\nL4",
    },
    "version": {
        "dotted": b"1.2.3.4\n1.2.3\n1.2.3.5",
        "runtimes": b"11.0.9600.17420\nXI (11.0)\n1.10",
        "decimals": b"1e1\n9.9\n-1.5",
        "separators": b"1,2,3\n1_2 3\n1 . 2",
        "large-parts": b"99999999999.1\n2147483647.2147483648\n..1",
        "names": b"X (10.0)\n10.0\nXI (11.0)",
    },
    "command_line": {
        "review-user-name": b'/c echo <V> > "<TempDir>\\user.txt"\nx" & echo INJECTED> C:\\inj.txt & rem "',
        "percent-and-caret": b"--name <V> /D=<V>\\sub \"<V>\"\n%CMDCMDLINE:~-1%^& 100%% \\\"",
        "quote-rule": b'/c "C:\\P F\\tool.exe" <V>\na & b',
        "authors-escaped-quote": b'/c echo a\\" <V> "as  written"\nx | y',
        "line-break": b"/K echo <V>\r\nJo\r\necho INJECTED",
        "entry": "<SystemDir>\\cmd.exe*?/c echo <UserName>*?Hide*?After Installation*?Yes*?Any*?No\n\"quoted\"".encode(),
        "batch-path": b"C:\\Setup Files\\prepare.BAT. \n\\\\server\\share\\",
    },
    "project_config": {
        "demo.ini": (HERE.parent / "examples/demo/qzsetup.ini").read_bytes(),
        "errors.ini": b"[Files]\na=<InstallDir>\\x?missing.txt?1?-1\nb=<InstallDir>\\y?y.txt?1?\n"
                      b"c=\nd= ? ?1?1\n[Variables]\n0=<V>*?HKCU\\S*?n*?STRING*?d*?\n[Setup]\nx=1\n[setup]\ny=2\n",
        "repeated.ini": b"\xef\xbb\xbf[Files]\n1=a?b?1?0\n0=c?d?2?-1\n1=e?f?0?0\n[Setup]\nTotalFiles=9\nBuildDate=\n",
    },
    # Section, key, value and a line to put back, a NUL byte, then the file.
    "ini_text_edit": {
        "replace.ini": b"Setup\nAutoCheck\n1\nAutoCheck=0\0; top\r\n[Setup]\r\n  AutoCheck = 0  \r\n\r\n[Other]\r\n",
        "add-key.ini": b"setup\nnew\nvalue\nnew=old\0[Setup]\na=1\n; note\n\n[Other]\nnew=x",
        "add-section.ini": b"Added\nk\nv\n\0x=before any section\r\n[A]\r\na=1",
        "last-line.ini": b"S\nk\nv\nk=w\0[S]\na=1",
        "repeated-section.ini": b"S\nk\nnew\n\0[S]\na=1\n[T]\n[S]\nk=old\n",
        "utf16le.ini": b"Main\nShade\nlight\nShade=dark\0" + "\ufeff[Main]\r\nShade = dark\r\n".encode("utf-16-le"),
        "utf8-bom.ini": "Größe\nSchlüssel\nWert ÄÖÜ\n\0".encode() + "\ufeff[Größe]\nSchlüssel=alt\n".encode(),
        "ansi.ini": b"Font\nName\n\xc3\xa9\n\0[Font]\nName=\xe9t\xe9\n",
        "blank-value.ini": b"S\nk\n\nk = \0[S]\nk=1\n",
    },
    # The earlier record, a NUL byte, then one operation a line: "a" added or "o" added over
    # earlier data (a tab before it), a character choosing the section, the value.
    "install_record": {
        "fresh": b"\0a0C:\\App\\a.txt\na1C:\\App\na3DHKEY_CURRENT_USER\\Software\\A*?v\n"
                 b"o3DHKEY_CURRENT_USER\\Software\\A*?w\t1*?410042000000\na5DPATH\na5dpath\n",
        "continued": (b"\xef\xbb\xbf[General]\r\nAppName=Demo\r\n\r\n[Files]\r\n0=C:\\App\\a.txt\r\n"
                      b"1=C:\\App\\Uninstall.ini\r\n\r\n[Environment]\r\n0=DQZ\r\n\r\n"
                      b"\0a0C:\\App\\b.txt\na5DQZ\na5DOTHER\n"),
        "gap-in-numbers": b"[Files]\n0=C:\\a\n2=C:\\c\n[Fonts]\n0=x.ttf\n2=y.ttf\n\0a0C:\\new\na0C:\\newer\na6z.ttf\n",
        "earlier-data-alone": (b"[RegistryValues]\n0=DHKEY_CURRENT_USER\\S*?a\n[RegistryValuesEarlier]\n"
                               b"1=1*?4100\n[INIValuesEarlier]\n0=k=old\n\0a3DHKEY_CURRENT_USER\\S*?b\n"
                               b"o3DHKEY_CURRENT_USER\\S*?c\t4*?01000000\na4C:\\x.ini*?S*?k\n"),
        "ansi-record": b"[General]\nAppName=D\xe9mo\n[Files]\n0=C:\\\xe9\n\0a0C:\\\xe6\x97\xa5\xe6\x9c\xac\n",
        "large-key": b"[Folders]\n2147483647=C:\\x\n\0a1C:\\y\n",
        "registry-names": b"\0" + "64 bit\nHKLM\nSoftware\\Vendor\nName".encode(),
        "utf16-record": "\ufeff[Files]\r\n0=C:\\a\r\n".encode("utf-16-le") + b"\0a0C:\\b\n",
    },
    # Seconds (8 bytes), DOS date and time (2 + 2), year (4), month, day, hour, minute, second,
    # then a date text.
    "calendar": {
        "leap-day": struct.pack("<qHHiBBBBB", 951782400, (20 << 9) | (2 << 5) | 29, (12 << 11) | (30 << 5) | 29,
                                2000, 2, 29, 23, 59, 59) + b"20000229",
        "dos-edges": struct.pack("<qHHiBBBBB", 0, 0, 0xFFFF, 1979, 12, 31, 23, 59, 59) + b"19791231",
        "late-epoch": struct.pack("<qHHiBBBBB", 253402300800, (127 << 9) | (12 << 5) | 31, 0xBF7D,
                                  2108, 1, 1, 0, 0, 0) + b"99991231",
        "before-1970": struct.pack("<qHHiBBBBB", -86401, 0x21, 0, -4713, 11, 24, 12, 0, 0) + b"00010101",
    },
    # UTF-16 units, little-endian.
    "text_codec": {
        "latin.txt": "Grüße, café – 1 €".encode("utf-16-le"),
        "pairs.txt": "a\U0001F600b\U00010000".encode("utf-16-le"),
        "lone-surrogates.txt": b"a\x00\x00\xd8b\x00\x00\xdc\x00\xd8",
        "bom-first.txt": "\ufeffx".encode("utf-16-le"),
        "ansi-high.txt": bytes(range(0x80, 0xA0)) + b"\x00\x01",
        "terminator.txt": "ab\0cd".encode("utf-16-le"),
    },
    # A path, a folder and a name, one a line.
    "path_rules": {
        "inside": "C:\\App\\bin\\x.exe\nC:\\App\nbin".encode(),
        "sibling": "C:\\Apple\\x\nC:\\App\nle".encode(),
        "climbs-out": "C:\\App\\..\\Windows\\x\nC:\\App\n..".encode(),
        "slash": "C:\\App\\x/../../y\nc:\\app\nx".encode(),
        "root": "C:\\x\nC:\\\nx".encode(),
        "group": "C:\\Users\\u\\Start Menu\\Programs\\Demo Group\nC:\\Users\\u\\Start Menu\\Programs\nDemo".encode(),
        "group-elsewhere": "\\\\server\\menu\\Programs\\Demo\nC:\\ProgramData\\Menu\\Programs\nDemo".encode(),
        "group-inside-text": "D:\\x\\C:\\Menu\\Programs\\Demo\nC:\\Menu\\Programs\nDemo".encode(),
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = CORPUS / target
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
