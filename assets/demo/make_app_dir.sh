#!/usr/bin/env bash
# Builds the demo's application directory and update service folder from a build folder:
#   OUT/keys/      the demo key pair (made once, here; never committed)
#   OUT/app/       main.conf (with the classroom's role and name), VEMO.zip (the client with
#                  its main.conf and mainlocal.conf, the signed VEMO.wexa, its layout, atlas
#                  and language table, the three signed plug-ins under plugins/ and the
#                  piano's media under plugins/Piano/),
#                  Upgrade.so, extensions/com.yoln.ZDev.so
#   OUT/server/    vemo-update-server's root: version 26 of appid 12 and the repair download
# usage: make_app_dir.sh BUILD_DIR OUT_DIR PORT
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
port=$3
here=$(dirname "$(realpath "$0")")
sign="$build/apps/update_server/vemo-sign"
publish="$build/apps/update_server/vemo-publish"
client="$build/apps/demo_client/VEMO.wexa"
screens="$build/assets/classroom"
plugins="$build/plugins"
base="http://127.0.0.1:$port"

mkdir -p "$out/keys" "$out/app/extensions" "$out/content/VEMO/lessons" "$out/content/VEMO/media"
if [[ ! -f "$out/keys/demo.key" ]]; then
  "$sign" keygen "$out/keys/demo.pub" "$out/keys/demo.key" >/dev/null
fi
public_key=$(tr -d ' \n' <"$out/keys/demo.pub")

# The client's own configuration (installed copy) and its backup.
conf() {  # conf UPDATE_URL
  cat <<CONF
<config>
	<documentsUrl>VEMO</documentsUrl>
	<appid>12</appid>
	<ver>1025</ver>
	<baseVersion>1000</baseVersion>
	<mainName>Main.so</mainName>
	<updateURL>$1</updateURL>
	<versionDebug>0</versionDebug>
</config>
CONF
}
conf "$base/vado/" >"$out/content/VEMO/main.conf"
conf "$base/backup/vado/" >"$out/content/VEMO/mainlocal.conf"
cp "$here/welcome.txt" "$out/content/VEMO/lessons/welcome.txt"

# The packaged configuration, read only, with this build's trusted key and service hosts.
cat >"$out/app/main.conf" <<CONF
<config>
	<documentsUrl>VEMO</documentsUrl>
	<appid>12</appid>
	<ver>1025</ver>
	<publicKey>$public_key</publicKey>
	<downloadHost>$base</downloadHost>
	<installerHost>$base</installerHost>
	<classroomName>${VEMO_DEMO_CLASSROOM:-初二(3)班}</classroomName>
	<classroomRole>${VEMO_DEMO_ROLE:-teacher}</classroomRole>
</config>
CONF

# The install archive, packed (and its module signed) by the publishing tool.
rm -rf "$out/stage"
# The screen's files and the plug-ins travel in it like any other file of the client.
files=(VEMO/main.conf VEMO/mainlocal.conf VEMO/lessons/welcome.txt "VEMO/VEMO.wexa=$client")
for file in layouts/classroom.xml lang/zh_CN.txt ui/classroom.xml ui/classroom.png; do
  files+=("VEMO/$file=$screens/$file")
done
for name in ConvexLens Protractor Piano; do
  files+=("VEMO/plugins/$name.so=$plugins/$name.so")
done
# The piano's pictures and sounds, which it reads from the client's plugins/Piano/.
while IFS= read -r media; do
  files+=("VEMO/plugins/Piano/$media=$plugins/Piano/$media")
done < <(cd "$plugins/Piano" && find . -type f -printf '%P\n' | sort)
(cd "$out/content" && "$publish" --root "$out/stage" --appid install --ver 1 --key "$out/keys/demo.key" \
  --name VEMO.zip "${files[@]}" >/dev/null)
cp "$out/stage/install/1/VEMO.zip" "$out/app/VEMO.zip"
cp "$build/launcher/Upgrade.so" "$out/app/Upgrade.so"
cp "$build/extensions/com.yoln.ZDev.so" "$out/app/extensions/com.yoln.ZDev.so"

# One published update: version 26 brings a new lesson file and a larger media file (so
# the progress bar has something to show), and the repair download of the client module.
rm -rf "$out/server"
head -c 600000 /dev/urandom >"$out/content/VEMO/media/sample.bin"
printf '第二课：凸透镜成像\n' >"$out/content/VEMO/lessons/lesson2.txt"
(cd "$out/content" && "$publish" --root "$out/server" --appid 12 --ver 26 --key "$out/keys/demo.key" \
  VEMO/lessons/lesson2.txt VEMO/media/sample.bin >/dev/null)
"$publish" --root "$out/server" --download --key "$out/keys/demo.key" "VEMO.so=$client" >/dev/null
echo "demo application directory: $out/app"
