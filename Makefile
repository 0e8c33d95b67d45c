# The whole set-up on a fresh Debian 12 machine: `make run` builds and starts
# Quelbo, `make test` builds and runs every test. Both install what is missing
# and are quick when nothing changed.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test deps build configure clean install-helper

deps: $(BUILD_DIR)/.deps-stamp node_modules/.stamp

# Installs only the Debian packages that are missing.
$(BUILD_DIR)/.deps-stamp: scripts/install-deps.sh
	scripts/install-deps.sh
	@mkdir -p $(BUILD_DIR) && touch $@

node_modules/.stamp: package.json package-lock.json
	npm ci --ignore-scripts --no-audit --no-fund
	@touch $@

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# `make run PROJECT=FOLDER` opens FOLDER's project window.
run: build
	@$(MAKE) --no-print-directory install-helper
	@$(BUILD_DIR)/bin/quelbo $(if $(PROJECT),"$(PROJECT)")

# The application starts the installed Helper, so the built one is installed
# when none is there or the installed one differs from the build. It is
# renamed into place: a running Helper keeps its old image and is replaced on
# the next connection.
install-helper:
	@h="$${XDG_DATA_HOME:-$$HOME/.local/share}/QuelboHelper/bin/quelbo-helper"; \
	  cmp -s $(BUILD_DIR)/bin/quelbo-helper "$$h" || { \
	    install -D -m 0755 $(BUILD_DIR)/bin/quelbo-helper "$$h.new" && mv -f "$$h.new" "$$h" && echo "Installed Quelbo Helper at $$h"; }

# Tests run inside their own D-Bus session with an unlocked gnome-keyring, so
# the Secret Service is real; the web engine runs offscreen. The keyring runs
# in the foreground as a child of this session, so it ends with it (a
# daemonised one outlives the session bus); the tests start once it owns its
# name on the bus. Its keyrings and control socket live in a folder of its
# own, removed with it: daemons that share the user's keyring file (two test
# runs at once) reload each other's writes, and a lookup was then answered
# with another run's secret; nor does a test's secret stay in the user's
# keyring.
test: build
	dbus-run-session -- sh -c 'keyrings=$$(mktemp -d); \
	  echo -n x | XDG_DATA_HOME=$$keyrings XDG_RUNTIME_DIR=$$keyrings gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 & keyring=$$!; \
	  trap "kill $$keyring 2>/dev/null; wait $$keyring 2>/dev/null; rm -rf $$keyrings" EXIT; \
	  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
	      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do \
	    kill -0 $$keyring 2>/dev/null || { echo "gnome-keyring-daemon did not start" >&2; exit 1; }; sleep 0.1; done; \
	  QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
	  ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) $(CTEST_ARGS)'

clean:
	rm -rf $(BUILD_DIR)
