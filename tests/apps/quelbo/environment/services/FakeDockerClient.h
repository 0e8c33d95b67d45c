#pragma once

// A docker client as the Helper runs it, answering in the JSON line
// format a real Docker 27 client prints: two containers, one image
// without a repository, one network, one volume. It writes each command
// line it gets to $FAKE_DOCKER_LOG; a stopped container stays stopped;
// with a file "hang" beside the log asking the engine hangs, with a file "engine-down" the engine is not running, and
// with a file "garbled" it lists a container in a shape it does not know.
inline const char *kFakeDocker = R"SH(#!/bin/sh
echo "$*" >> "$FAKE_DOCKER_LOG"
state="$(dirname "$FAKE_DOCKER_LOG")"
if [ -e "$state/engine-down" ] && [ "$1" != context ]; then
  echo "Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker daemon running?" >&2
  exit 1
fi
case "$*" in
"context show") echo "default" ;;
"version --format {{.Server.Version}}")
  if [ -e "$state/hang" ]; then sleep 60; fi
  echo "27.5.1" ;;
"ps --all --no-trunc --format {{json .}}")
  if [ -e "$state/garbled" ]; then echo '{"ID":"3f4e5d6c7b8a","Names":"web"}'; exit 0; fi
  web=running; webStatus="Up 3 hours"
  if [ -e "$state/web-stopped" ]; then web=exited; webStatus="Exited (0) 1 second ago"; fi
  echo '{"Command":"\"docker-entrypoint.s…\"","CreatedAt":"2026-12-14 09:12:44 +0000 UTC","ID":"3f4e5d6c7b8a","Image":"postgres:16","Labels":"com.docker.compose.project=shop","LocalVolumes":"1","Mounts":"pgdata","Names":"web","Networks":"bridge","Ports":"0.0.0.0:5432->5432/tcp","RunningFor":"4 days ago","Size":"63B (virtual 432MB)","State":"'$web'","Status":"'"$webStatus"'"}'
  echo '{"Command":"\"python worker.py\"","CreatedAt":"2026-12-15 16:40:02 +0000 UTC","ID":"a1b2c3d4e5f6","Image":"python:3.12-slim","Labels":"","LocalVolumes":"0","Mounts":"","Names":"worker","Networks":"bridge","Ports":"","RunningFor":"3 days ago","Size":"0B (virtual 130MB)","State":"exited","Status":"Exited (137) 2 days ago"}'
  ;;
"image ls --no-trunc --format {{json .}}")
  echo '{"Containers":"N/A","CreatedAt":"2026-12-01 11:02:13 +0000 UTC","CreatedSince":"2 weeks ago","Digest":"\u003cnone\u003e","ID":"sha256:4f2a9c01d3e5b7a8c9d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6","Repository":"\u003cnone\u003e","SharedSize":"N/A","Size":"130MB","Tag":"\u003cnone\u003e","UniqueSize":"N/A","VirtualSize":"130MB"}'
  ;;
"network ls --no-trunc --format {{json .}}")
  echo '{"CreatedAt":"2026-12-14 09:10:01.532 +0000 UTC","Driver":"bridge","ID":"9a8b7c6d5e4f","IPv4":"true","IPv6":"false","Internal":"false","Labels":"","Name":"bridge","Scope":"local"}'
  ;;
"volume ls --format {{json .}}")
  echo '{"Availability":"N/A","Driver":"local","Group":"N/A","Labels":"","Links":"N/A","Mountpoint":"/var/lib/docker/volumes/pgdata/_data","Name":"pgdata","Scope":"local","Size":"N/A","Status":"N/A"}'
  ;;
"stop 3f4e5d6c7b8a") sleep 1; touch "$state/web-stopped"; echo "3f4e5d6c7b8a" ;;
"start 3f4e5d6c7b8a"|"restart 3f4e5d6c7b8a") rm -f "$state/web-stopped"; echo "3f4e5d6c7b8a" ;;
*) echo "Error response from daemon: No such container: $2" >&2; exit 1 ;;
esac
)SH";
