# One quick look at an interpreter: its version, site-packages and import
# path, printed as one line of JSON.
import json, os, sys, sysconfig
paths = [p for p in sys.path if p and os.path.isdir(p)]
print(json.dumps({"version": "%d.%d.%d" % sys.version_info[:3], "purelib": sysconfig.get_paths()["purelib"], "paths": paths}))
