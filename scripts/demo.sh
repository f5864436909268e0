#!/usr/bin/env bash
# Installs what is needed, builds, starts the simulated limiter on 127.0.0.1 and the
# configurator (luva-zudu-4 unless another deliverable is named) pointed at it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deliverable="${1:-luva-zudu-4}"
port="${LUVA_SIM_PORT:-18888}"
demo_code='*zudemo*'

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

bin="$root/build/bin"
prog="$bin/$deliverable"
[ -x "$prog/LUVA_ZUDU" ] || { echo "no such deliverable: $deliverable" >&2; exit 2; }

status_size=64
[ "$deliverable" = luva-zudu-norda ] && status_size=32
blocks=800
case "$deliverable" in luva-zudu-1a|luva-zudu-1b) blocks=746 ;; esac
modes=crane
case "$deliverable" in
  luva-zudu-2w) modes=two-winch ;;
  luva-zudu-5) modes=jib6 ;;
  luva-zudu-1a|luva-zudu-1b) modes=jib5 ;;
  luva-zudu-norda) modes=pipelayer ;;
esac

# The settings file points at the simulator on every run; its other keys stay.
"$bin/luva-settings" "$prog/LUVA_ZUDU.INI" Main Host=127.0.0.1 "Port=$port"
printf '%s\n' "$demo_code" | "$bin/luva-access-code" "$prog"

"$bin/luva-devsim" --port "$port" --status-size "$status_size" --blocks "$blocks" --modes "$modes" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
sleep 0.5
echo "Simulated limiter on 127.0.0.1:$port; access code $demo_code"
"$prog/LUVA_ZUDU"
