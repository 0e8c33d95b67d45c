# Run before each interactive run, in the run's namespace: input() announces
# its prompt on standard error with the input marker, so that the
# application can ask the user, and reads the answer from the run's input.
import sys
import builtins
_original_input = builtins.input

def input(prompt=""):
    sys.stdout.flush()
    sys.stderr.write("__TARNO_INPUT_PROMPT__" + str(prompt) + "__END__\n")
    sys.stderr.flush()
    # Output printed after an answer typed ahead must not overtake the prompt.
    __import__("_quelbo_runtime").prompt_written()
    line = sys.stdin.readline()
    return line.rstrip("\r\n")

builtins.input = input
