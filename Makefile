# The README's commands. Each build type has its own folder under build/.
JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja
TEST_DIR = build/test
RELEASE_DIR = build/release

.PHONY: all deps demo demo-scene demo-protractor demo-toolkit demo-piano demo-lens test bench clean configure-test configure-release

all: test

deps:
	@scripts/install-deps

configure-test: deps
	@cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVEMO_SANITIZE=ON >/dev/null

configure-release: deps
	@cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

test: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# The classroom: a teacher's and a student's device installed and updated from a loopback
# vemo-update-server, linked through a loopback mosquitto (in two windows, or headless with
# a screenshot of each when there is no display).
demo: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target demo_launcher keylink midi-gen
	assets/demo/run_demo.sh $(RELEASE_DIR)

# The runtime's own showcase: shapes, bitmap fills, transforms, glow, dragging, text; in a
# window, or headless with a screenshot.
SCENE_SHOT = $(RELEASE_DIR)/scene.png
demo-scene: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target scene_viewer
	$(RELEASE_DIR)/apps/scene_viewer/scene_viewer $(if $(DISPLAY),,--headless --screenshot $(SCENE_SHOT))
	@$(if $(DISPLAY),,echo "no display: the scene is in $(SCENE_SHOT)")

# The protractor's record and replay without the launcher: a teacher's copy and a
# student's copy side by side; draw on the left one. Headless, a scripted angle and a
# screenshot.
demo-protractor: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target plugin_host plugin_protractor
	assets/protractor/run_protractor_demo.sh $(RELEASE_DIR)

# The piano played by keylink from a generated MIDI tune, the student's copy beside it
# replaying the teacher's keys; a window with sound, or headless with a screenshot.
demo-piano: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target plugin_host plugin_piano keylink midi_gen
	assets/piano/run_piano_demo.sh $(RELEASE_DIR)

# The convex-lens bench as a teacher's and a student's copy; drag the candle on the left.
demo-lens: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target plugin_host plugin_convex_lens
	assets/convex_lens/run_lens_demo.sh $(RELEASE_DIR)

# The toolkit's skinned images, stretchable backgrounds and shapes on the example atlas, in
# a window; without a display, headless with a screenshot.
TOOLKIT_SHOT = $(RELEASE_DIR)/gallery.png
TOOLKIT_FORM_SHOT = $(RELEASE_DIR)/form_dialog.png
TOOLKIT_LESSONS_SHOT = $(RELEASE_DIR)/lessons.png
MEDIA_SHOT = $(RELEASE_DIR)/media.png
demo-toolkit: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target hx-layout toolkit_example_assets
	$(RELEASE_DIR)/apps/hx_layout/hx-layout --root $(RELEASE_DIR)/assets/toolkit --atlas ui/uiresource \
		--lang lang/zh_CN.txt --layout layouts/gallery.xml \
		$(if $(DISPLAY),,--headless --frames 5 --screenshot $(TOOLKIT_SHOT))
	@$(if $(DISPLAY),,echo "no display: the gallery is in $(TOOLKIT_SHOT)")
	$(RELEASE_DIR)/apps/hx_layout/hx-layout --root $(RELEASE_DIR)/assets/toolkit --atlas ui/uiresource \
		--lang lang/zh_CN.txt --layout layouts/form_dialog.xml --handlers onOk,onCancel,onPrev,onNext \
		$(if $(DISPLAY),,--headless --frames 30 --screenshot $(TOOLKIT_FORM_SHOT))
	@$(if $(DISPLAY),,echo "no display: the settings dialog is in $(TOOLKIT_FORM_SHOT)")
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target hx-media hx-lessons toolkit_media_assets
	$(RELEASE_DIR)/apps/media_tools/hx-lessons --root $(RELEASE_DIR)/assets/toolkit \
		$(if $(DISPLAY),,--headless --frames 30 --screenshot $(TOOLKIT_LESSONS_SHOT))
	@$(if $(DISPLAY),,echo "no display: the lesson browser is in $(TOOLKIT_LESSONS_SHOT)")
	$(RELEASE_DIR)/apps/media_tools/hx-media --root $(RELEASE_DIR)/assets/toolkit \
		$(if $(DISPLAY),,--headless --screenshot $(MEDIA_SHOT))
	@$(if $(DISPLAY),,echo "no display: the media screen is in $(MEDIA_SHOT)")

bench: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target benchmarks
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Every reader of untrusted input under libFuzzer (clang, ASan + UBSan), FUZZ_SECONDS each.
FUZZ_DIR = build/fuzz
FUZZ_SECONDS ?= 30
FUZZ_FLAGS = -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
.PHONY: fuzz
fuzz:
	@scripts/install-deps --fuzz
	@cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DVEMO_FUZZ=ON "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
