#!/usr/bin/env bash
# Writes a small sample library package (a zip archive with the extension .zqv) for the demo:
# a manifest of the library "DemoLibrary" 1.0.0 with two HMI exports, a page and a dialog.
#
#   scripts/make_sample_zqv.sh OUTPUT.zqv
#
# The service registers it at start-up when it lies in the "lib" directory beside the executable.
set -euo pipefail
out=${1:?usage: make_sample_zqv.sh OUTPUT.zqv}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pages"

item() {  # name label kind filename description
  printf '{"name":"%s","label":"%s","tooltip":"","typ":"%s","children":[],"schema":"hmi_page",' "$1" "$2" "$3"
  printf '"version":1,"description":"%s","filename":"%s"}' "$5" "$4"
}

cat > "$work/manifest.json" <<JSON
{
  "schema_version": 1,
  "id": "com.example.demo",
  "name": "DemoLibrary",
  "namespace": "Example.Demo",
  "version": "1.0.0",
  "kind": "System",
  "description": "Sample library of the demo",
  "products": [{"id": "demo-plc", "platforms": ["X86_64UnknownLinuxGnu"]}],
  "programs": [], "function_blocks": [], "functions": [], "duts": [],
  "widgets": [$(item DemoGauge "Demo gauge" HmiPage pages/gauge "A round gauge"),
              $(item DemoConfirm "Demo confirm" HmiDialog pages/confirm "")],
  "devices": [], "resources": []
}
JSON
printf '<svg xmlns="http://www.w3.org/2000/svg"><circle cx="50" cy="50" r="40"/></svg>\n' > "$work/pages/gauge.tamro_hmi"
printf '<svg xmlns="http://www.w3.org/2000/svg"><rect width="200" height="100"/></svg>\n' > "$work/pages/confirm.tamro_hmi"

rm -f "$out"
(cd "$work" && zip -q -X -r "$out" manifest.json pages)
echo "wrote $out"
