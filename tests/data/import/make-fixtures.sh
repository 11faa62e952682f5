#!/bin/bash
# Makes the EPUB, DOCX and ODT fixtures of the import tests from the
# sources beside this script; the results are committed, so the tests need
# neither LibreOffice nor zip. Needs: zip, unzip, LibreOffice (soffice).
#   tests/data/import/make-fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# epub NAME SOURCE-FOLDER: an EPUB of the folder, "mimetype" first and
# stored, the other files in name order (so the archive's order is not the
# reading order).
epub() {
    local out="$here/$1" from="$2"
    rm -f "$out"
    (cd "$from" && zip -q -X -D -0 "$out" mimetype &&
        find . -type f ! -name mimetype | sed 's|^\./||' | LC_ALL=C sort | zip -q -X -D -9 "$out" -@)
}

# variant NAME SED-SCRIPT FILE: a copy of the spine book with one file edited.
variant() {
    rm -rf "$work/$1"
    cp -r "$here/sources/epub-spine" "$work/$1"
    sed -i "$2" "$work/$1/$3"
}

epub spine-order.epub "$here/sources/epub-spine"

variant missing-chapter 's|text/chapter%20two.xhtml|text/gone.xhtml|' OEBPS/content.opf
epub missing-chapter.epub "$work/missing-chapter"

variant outside-spine 's|text/chapter%20two.xhtml|../../x.xhtml|' OEBPS/content.opf
epub outside-spine.epub "$work/outside-spine"

variant entity 's|<package |<!DOCTYPE package [<!ENTITY secret SYSTEM "file:///etc/passwd">]>\n<package |; s|<dc:title>The  Order of|<dc:title>\&secret; The Order of|' OEBPS/content.opf
epub entity.epub "$work/entity"

cipher() {
    cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" xmlns:enc="http://www.w3.org/2001/04/xmlenc#">
  <enc:EncryptedData>
    <enc:EncryptionMethod Algorithm="$1"/>
    <enc:CipherData><enc:CipherReference URI="$2"/></enc:CipherData>
  </enc:EncryptedData>
</encryption>
XML
}
variant encrypted 's|x|x|' mimetype
cipher http://www.w3.org/2001/04/xmlenc#aes128-cbc OEBPS/text/a-first-in-archive.xhtml >"$work/encrypted/META-INF/encryption.xml"
epub encrypted.epub "$work/encrypted"

# Fonts obfuscated as the EPUB standard describes: no DRM, the book reads.
variant obfuscated-font 's|x|x|' mimetype
mkdir -p "$work/obfuscated-font/OEBPS/fonts"
printf 'not really a font' >"$work/obfuscated-font/OEBPS/fonts/serif.otf"
cipher http://www.idpf.org/2008/embedding OEBPS/fonts/serif.otf >"$work/obfuscated-font/META-INF/encryption.xml"
epub obfuscated-font.epub "$work/obfuscated-font"

# A chapter that expands to 64 MB of spaces from some 64 KB.
variant bomb 's|x|x|' mimetype
{ printf '<html><body><p>'; head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' ' '; printf '</p></body></html>'; } \
    >"$work/bomb/OEBPS/text/c-last-in-archive.xhtml"
epub bomb.epub "$work/bomb"

# Word and OpenDocument files written by LibreOffice from one flat ODF text.
profile="file://$work/profile"
for format in docx odt; do
    soffice --headless --norestore "-env:UserInstallation=$profile" \
        --convert-to "$format" --outdir "$work" "$here/sources/office.fodt" >/dev/null
    cp "$work/office.$format" "$here/office.$format"
done

# The DOCX with an entity declared in its document part.
mkdir "$work/entity-docx"
(cd "$work/entity-docx" && unzip -q "$here/office.docx" &&
    sed -i 's|<w:document |<!DOCTYPE w:document [<!ENTITY secret SYSTEM "file:///etc/passwd">]><w:document |; s|<w:t>Office fixture</w:t>|<w:t>\&secret;</w:t>|' word/document.xml &&
    rm -f "$here/entity.docx" && zip -q -X -D -9 -r "$here/entity.docx" .)

# A Word 97-2003 document under a .docx name, and a .docx that is no zip.
cp "$here/paragraphs.doc" "$here/renamed-doc.docx"
printf 'Plain text under a .docx name.\n' >"$here/not-a-zip.docx"
