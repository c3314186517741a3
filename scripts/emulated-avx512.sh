#!/usr/bin/env bash
# Runs the AVX-512 drawing paths' tests on an emulated processor that has
# them, for machines whose own processor does not: the sprite tests and the
# DC6/DCC fuzz replays are built statically (Release, no sanitizers), put in
# a small Linux guest (a Debian kernel, busybox and an /init that runs them
# and powers off), and the guest is booted from a CD image under bochs with
# a CPU model that has AVX-512BW and VBMI. Slow (the whole PC is emulated):
# not part of scripts/test.sh or ctest. Run it in the background, e.g.
#
#   taskset -c 0-6 nice -n 19 ./scripts/emulated-avx512.sh
#
# and watch build/emulated/serial.log. It exits 0 when every test passed on
# every path it ran.
#
# Options:
#   --hello          boot, print the guest processor's flags, power off
#   --model NAME     bochs CPU model (default tigerlake; `bochs -help cpu`)
#   --paths "A B"    drawing paths to run (default "avx512 avx512vbmi")
#   --dc6-rounds N   rounds of the DC6 replay per path (default 40000)
#   --dcc-rounds N   rounds of the DCC replay per path (default 35000)
#   --filter F       gtest filter added to each path's sprite tests
#   --no-replays     run the sprite tests only
#   --no-build       use the binaries already in build/static
#   --append "..."   more kernel parameters for the guest
#   --limit SECONDS  stop bochs after this long (default 7200)
#   --out DIR        where the guest is made and run (default build/emulated)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/static"
out="$root/build/emulated"

hello=0
model=tigerlake
paths="avx512 avx512vbmi"
dc6_rounds=40000
dcc_rounds=35000
filter=""
do_build=1
replays=1
append=""
limit=7200
while [[ $# -gt 0 ]]; do
  case "$1" in
    --hello) hello=1 ;;
    --model) model=$2; shift ;;
    --paths) paths=$2; shift ;;
    --dc6-rounds) dc6_rounds=$2; shift ;;
    --dcc-rounds) dcc_rounds=$2; shift ;;
    --filter) filter=$2; shift ;;
    --no-build) do_build=0 ;;
    --no-replays) replays=0 ;;
    --limit) limit=$2; shift ;;
    --append) append=$2; shift ;;
    --out) out=$(realpath -m "$2"); shift ;;
    *) echo "emulated-avx512.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# The emulator, its BIOS, and what the guest is made of, all Debian's.
packages=(bochs bochsbios vgabios busybox-static cpio xorriso isolinux syslinux-common)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
fi
mkdir -p "$out"

# The guest's kernel: Debian's, from the package linux-image-amd64 points
# at, unpacked here (not installed).
kernel="$out/vmlinuz"
if [[ ! -s "$kernel" ]]; then
  image=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')
  [[ -n "$image" ]] || { echo "emulated-avx512.sh: no kernel package found (apt-get update?)" >&2; exit 1; }
  rm -rf "$out/kernel-package" && mkdir -p "$out/kernel-package"
  (cd "$out/kernel-package" && apt-get download "$image")
  dpkg-deb -x "$out"/kernel-package/*.deb "$out/kernel-package/root"
  cp "$out"/kernel-package/root/boot/vmlinuz-* "$kernel"
  rm -rf "$out/kernel-package"
fi

# Static test binaries: the guest has no libraries. StormLib has no static
# library and the sprite tests do not call it, so an empty one stands in.
tests="$build/tests"
if [[ $hello -eq 0 && $do_build -eq 1 ]]; then
  lib=/usr/lib/x86_64-linux-gnu
  mkdir -p "$build/nostorm"
  [[ -e "$build/nostorm/libstorm.a" ]] || ar rcs "$build/nostorm/libstorm.a"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS=-static -DQUILLET_TESTS=ON -DQUILLET_BENCH=OFF \
    -DSTORM_LIBRARY="$build/nostorm/libstorm.a" \
    -DFREETYPE_LIBRARY_RELEASE=$lib/libfreetype.a -DFontconfig_LIBRARY=$lib/libfontconfig.a \
    -DBZIP2_LIBRARY_RELEASE=$lib/libbz2.a -DZLIB_LIBRARY_RELEASE=$lib/libz.a \
    -DPNG_LIBRARY_RELEASE=$lib/libpng16.a -DGIF_LIBRARY=$lib/libgif.a \
    "-DCMAKE_CXX_STANDARD_LIBRARIES=-lpng16 -lbrotlidec -lbrotlicommon -lexpat -lz -lbz2 -lm" >/dev/null
  cmake --build "$build" --target sprites_tests dc6_fuzz_replay dcc_fuzz_replay
fi
binaries=("$tests/sprites_tests" "$tests/fuzz/dc6_fuzz_replay" "$tests/fuzz/dcc_fuzz_replay")
if [[ $hello -eq 0 ]]; then
  for b in "${binaries[@]}"; do
    [[ -x "$b" ]] || { echo "emulated-avx512.sh: $b is not built" >&2; exit 1; }
    if ldd "$b" >/dev/null 2>&1; then echo "emulated-avx512.sh: $b is linked dynamically" >&2; exit 1; fi
  done
fi

# The initramfs: busybox, the binaries, the fuzz regressions and /init.
fs="$out/initramfs"
rm -rf "$fs"
mkdir -p "$fs"/{bin,dev,proc,sys,tmp,kq}
cp /bin/busybox "$fs/bin/busybox"
ln -s busybox "$fs/bin/sh"
if [[ $hello -eq 0 ]]; then
  cp "${binaries[@]}" "$fs/kq/"
  cp -r "$root/tests/fuzz/regressions" "$fs/kq/regressions"
fi

# Every sprite test for one path: the per-path cases of that path, and the
# others drawing with it through QUILLET_ISA.
gtest_filter() {
  local path=$1 others="" p
  for p in plain avx2 avx512 avx512vbmi; do
    [[ $p == "$path" ]] || others+=":EveryPath/*/$p"
  done
  echo "${filter:-*}-${others#:}"
}

{
  cat <<'EOF'
#!/bin/sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
export PATH=/bin HOME=/tmp TMPDIR=/tmp
exec >/dev/console 2>&1
echo "KQ: guest up: $(uname -r)"
echo "KQ: cpu: $(grep -m1 'model name' /proc/cpuinfo)"
echo "KQ: flags:$(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2)"
for f in avx2 bmi2 avx512f avx512bw avx512vl avx512vbmi; do
  if grep -m1 '^flags' /proc/cpuinfo | grep -qw $f; then echo "KQ: has $f"; else echo "KQ: lacks $f"; fi
done
failed=0
run() {
  name=$1; shift
  echo "KQ: start $name"
  "$@"
  rc=$?
  echo "KQ: result $name $rc"
  [ $rc -eq 0 ] || failed=$((failed + 1))
}
cd /kq
EOF
  if [[ $hello -eq 0 ]]; then
    for path in $paths; do
      echo "run sprites_tests_$path env QUILLET_ISA=$path ./sprites_tests --gtest_color=no '--gtest_filter=$(gtest_filter "$path")'"
      [[ $replays -eq 1 ]] || continue
      echo "run dc6_fuzz_bounded_$path env QUILLET_ISA=$path ./dc6_fuzz_replay $dc6_rounds regressions"
      echo "run dcc_fuzz_bounded_$path env QUILLET_ISA=$path ./dcc_fuzz_replay $dcc_rounds regressions"
    done
  fi
  cat <<'EOF'
echo "KQ: done, $failed failed"
# The serial port sends slowly: give it time before the power goes.
sleep 5
poweroff -f
EOF
} >"$fs/init"
chmod +x "$fs/init"

# The CD: isolinux loads the kernel and the initramfs; the kernel talks on
# the first serial port, which bochs writes to a file.
iso="$out/iso"
rm -rf "$iso"
mkdir -p "$iso/isolinux" "$iso/boot"
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$iso/isolinux/"
cp "$kernel" "$iso/boot/vmlinuz"
(cd "$fs" && find . | cpio -o -H newc --quiet) >"$iso/boot/initrd.cpio"
# The kernel parameters work around what bochs 2.7 gets wrong, found by
# booting it: its CPUID gives the PKRU state no size, and the compacted
# XSAVE area the standard size, so Linux would turn XSAVE (and with it AVX
# and AVX-512) off: no PKU, no XSAVES or XSAVEC then. With UMIP, FSRM and
# the local APIC's timer in use, the tigerlake model hangs early in boot.
params="console=ttyS0,115200 earlyprintk=serial,ttyS0,115200 loglevel=7 panic=-1 rdinit=/init nokaslr"
params+=" mitigations=off clearcpuid=pku,ospke,xsaves,xsavec,umip,fsrm lapic=notscdeadline nolapic_timer"
cat >"$iso/isolinux/isolinux.cfg" <<EOF
DEFAULT guest
PROMPT 0
TIMEOUT 0
LABEL guest
  KERNEL /boot/vmlinuz
  INITRD /boot/initrd.cpio
  APPEND $params $append
EOF
xorriso -as mkisofs -quiet -o "$out/guest.iso" -b isolinux/isolinux.bin -c isolinux/boot.cat \
  -no-emul-boot -boot-load-size 4 -boot-info-table "$iso"

sed -e "s|@MODEL@|$model|" -e "s|@ISO@|$out/guest.iso|" -e "s|@SERIAL@|$out/serial.log|" \
  -e "s|@LOG@|$out/bochs.log|" "$root/scripts/emulated-avx512.bochsrc" >"$out/bochsrc"
rm -f "$out/serial.log"
start=$(date +%s)
echo "emulated-avx512.sh: booting bochs ($model); the guest's output goes to $out/serial.log"
# Debian's bochs has no display-less library and starts in its debugger:
# the debugger is told to continue, on a terminal script(1) gives it, and
# the "term" display draws the guest's screen on a pseudo-terminal of its
# own, which is read here into screen.log (unread, it fills and stops bochs).
echo c >"$out/debugger-commands"
(cd "$out" && TERM=xterm script -qfec "timeout -s KILL $limit bochs -q -f '$out/bochsrc' -rc '$out/debugger-commands'" \
  /dev/null </dev/null >"$out/bochs.out" 2>&1) &
runner=$!
drain=""
# The guest's clock runs at the emulator's pace: the host's time of each
# start and result goes to progress.log (and out).
seen=0
: >"$out/progress.log"
while kill -0 "$runner" 2>/dev/null; do
  if [[ -f "$out/serial.log" ]]; then
    lines=$(grep -a -c '^KQ: \(start\|result\|done\)' "$out/serial.log" || true)
    if [[ $lines -gt $seen ]]; then
      grep -a '^KQ: \(start\|result\|done\)' "$out/serial.log" | tail -n +$((seen + 1)) | head -n $((lines - seen)) |
        while IFS= read -r line; do echo "$(date -u +%T) $line"; done | tee -a "$out/progress.log"
      seen=$lines
    fi
  fi
  if [[ -z "$drain" ]]; then
    screen=$(tr -d '\r' <"$out/bochs.out" | sed -n 's/^Bochs connected to screen "\(.*\)"$/\1/p' | head -1)
    if [[ -n "$screen" && -e "$screen" ]]; then
      cat "$screen" >"$out/screen.log" 2>/dev/null &
      drain=$!
    fi
  fi
  sleep 1
done
wait "$runner" || true
[[ -n "$drain" ]] && { kill "$drain" 2>/dev/null || true; }
end=$(date +%s)
echo "emulated-avx512.sh: bochs ran $((end - start)) s"

serial="$out/serial.log"
[[ -f "$serial" ]] || { echo "emulated-avx512.sh: the guest wrote nothing" >&2; exit 1; }
grep -a '^KQ: \(has\|lacks\|cpu\)' "$serial" || true
grep -a '^KQ: result' "$serial" || true
if ! grep -aq '^KQ: done, 0 failed' "$serial"; then
  echo "emulated-avx512.sh: not every run passed (or the guest stopped early): see $serial" >&2
  exit 1
fi
if [[ $hello -eq 0 ]] && ! grep -aq '^KQ: has avx512vbmi' "$serial"; then
  echo "emulated-avx512.sh: the guest processor has no AVX-512 VBMI; the runs may have skipped" >&2
fi
echo "emulated-avx512.sh: every run passed"
