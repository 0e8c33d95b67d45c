#!/usr/bin/python3.11
# Plays the language request script in its serving mode for the pool's
# tests: reads "{"id": N, "request": {...}}" lines and answers "N <json>".
# What it does is chosen by the request's "behaviour", or, for a caller that
# passes on only a file's text (the Helper), by the file's text when it is a
# JSON object with a "behaviour":
#   echo       answer with this process's id, how many requests it answered
#              and the file text the line carried (or the edit it carried,
#              or whether it said the text is unchanged)
#   crash-once end without an answer unless the file "marker" exists (created first)
#   crash      end without an answer
#   hang       never answer
#   wait       answer after "seconds"
#   analyse    say "progress" analysing, answer after "seconds", then say it is done
import json
import os
import sys
import threading
import time

answered = 0
lock = threading.Lock()


def say(number, reply):
    global answered
    with lock:
        answered += 1
        reply = dict(reply, pid=os.getpid(), count=answered)
        sys.stdout.write(f"{number} {json.dumps(reply)}\n")
        sys.stdout.flush()


for line in sys.stdin:
    message = json.loads(line)
    request = message.get("request")
    if request is None:
        continue  # a "prepare"
    number = message["id"]
    if "behaviour" not in request:
        try:
            chosen = json.loads(request.get("content") or "")
        except ValueError:
            chosen = None
        if isinstance(chosen, dict) and "behaviour" in chosen:
            request = dict(request, **chosen)
    behaviour = request.get("behaviour", "echo")
    if behaviour == "crash-once":
        marker = request["marker"]
        if not os.path.exists(marker):
            open(marker, "w").close()
            os._exit(3)
        say(number, {"tag": request.get("tag"), "content": request.get("content")})
    elif behaviour == "crash":
        os._exit(3)
    elif behaviour == "hang":
        pass
    elif behaviour == "analyse":
        def analysed(number=number, request=request):
            say(number, {"tag": request.get("tag")})
            with lock:
                sys.stdout.write('progress {"analysing": false}\n')
                sys.stdout.flush()
        with lock:
            sys.stdout.write('progress {"analysing": true}\n')
            sys.stdout.flush()
        threading.Timer(float(request["seconds"]), analysed).start()
    elif behaviour == "wait":
        threading.Timer(float(request["seconds"]), say, (number, {"tag": request.get("tag")})).start()
    else:
        say(number, {"tag": request.get("tag"), "cwd": os.getcwd(), "content": request.get("content"),
                     "contentUnchanged": request.get("contentUnchanged", False),
                     "contentEdit": request.get("contentEdit")})
