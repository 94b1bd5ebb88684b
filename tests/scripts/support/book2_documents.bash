# Sourced by the recording scripts: makes a sample library of book 2 under $TMP
# and a documents folder $DOCS holding it, installed (no download at start).
# Needs TMP and SRC.
"$SRC/tools/make-library" "$TMP/lib" --books 2 >/dev/null
DOCS="$TMP/docs"
cp -r "$TMP/lib/documents" "$DOCS"
echo 1 >"$DOCS/startJsonCheck.txt"
echo '{"page_1":"","dataDownloaded":1}' >"$DOCS/jsonDataFile.json"
