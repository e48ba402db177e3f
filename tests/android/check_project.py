#!/usr/bin/env python3
"""Checks the Android project (android/) against the names the game's native code expects.

No Android SDK runs here, so the Gradle files, the manifest and the R8 rules are read as text
and XML and held against the native sources: the host methods the bridge calls by name and
signature, the classes and native methods JNI_OnLoad registers, the library SDL's glue loads
and the one the CMake build makes. Usage: check_project.py REPO
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ANDROID = "{http://schemas.android.com/apk/res/android}"
JAVA_TYPES = {"I": "int", "Z": "boolean", "J": "long", "V": "void",
              "Ljava/lang/String;": "java.lang.String"}


def java_parameters(signature):
    """'(ILjava/lang/String;)V' -> ['int', 'java.lang.String']"""
    inner = signature[1:signature.index(")")]
    return [JAVA_TYPES[t] for t in re.findall(r"L[^;]+;|[A-Z]", inner)]


def declares(java, name, parameters, modifiers=""):
    """Whether the Java source declares method `name` with these parameter types."""
    simple = [p.rsplit(".", 1)[-1] for p in parameters]
    for match in re.finditer(modifiers + r"[\w\s]*\b" + name + r"\s*\(([^)]*)\)", java):
        given = [p.split()[0].rsplit(".", 1)[-1] for p in match.group(1).split(",") if p.strip()]
        if given == simple:
            return True
    return False


def keeps(rules, cls, member):
    """Whether a -keep rule of the R8 file names `member` inside class `cls`."""
    for match in re.finditer(r"-keep[^\n{]*\bclass\s+([\w.*]+)\s*\{([^}]*)\}", rules):
        pattern = re.escape(match.group(1)).replace(r"\*\*", ".*")
        if re.fullmatch(pattern, cls) and (member in match.group(2) or "*;" in match.group(2)):
            return True
    return False


def main(repo):
    repo = Path(repo)
    problems = []
    checks = 0

    def check(ok, problem):
        nonlocal checks
        checks += 1
        if not ok:
            problems.append(problem)

    def read(path):
        file = repo / path
        check(file.is_file(), f"{path} is missing")
        return file.read_text(encoding="utf-8") if file.is_file() else ""

    activity_cpp = read("src/bridge/android/AndroidActivity.cpp")
    bridge_cpp = read("src/bridge/android/NativeBridge.cpp")
    support_cpp = read("src/bridge/android/jniSupport.cpp")
    app_gradle = read("android/app/build.gradle")
    settings = read("android/settings.gradle")
    rules = read("android/app/proguard-rules.pro")
    app_cmake = read("android/app.cmake")
    gitignore = read(".gitignore")
    manifest_text = read("android/app/src/main/AndroidManifest.xml")
    if problems:
        return report(problems, checks)

    # The manifest: the launcher activity, landscape, full screen, the services' permissions.
    manifest = ET.fromstring(manifest_text)
    activities = manifest.findall("./application/activity")
    check(len(activities) == 1, "the manifest should declare one activity")
    activity = activities[0] if activities else ET.Element("activity")
    activity_class = activity.get(ANDROID + "name", "")
    check(activity_class == "com.cushion.game.CushionActivity",
          f"the manifest's activity is {activity_class!r}, not com.cushion.game.CushionActivity")
    launcher = activity.findall("./intent-filter")
    check(any(f.find("./action[@" + ANDROID + "name='android.intent.action.MAIN']") is not None
              and f.find("./category[@" + ANDROID + "name='android.intent.category.LAUNCHER']")
              is not None for f in launcher), "the activity has no launcher intent")
    check(activity.get(ANDROID + "exported") == "true", "the launcher activity must be exported")
    check("landscape" in activity.get(ANDROID + "screenOrientation", "").lower(),
          "the activity is not held in landscape")
    theme = manifest.find("./application").get(ANDROID + "theme", "")
    check("Fullscreen" in theme, f"the application's theme {theme!r} is not full screen")
    permissions = {p.get(ANDROID + "name") for p in manifest.findall("./uses-permission")}
    for needed in ("android.permission.INTERNET", "android.permission.ACCESS_NETWORK_STATE"):
        check(needed in permissions, f"the manifest lacks {needed}")

    # Every host method the bridge calls exists on the activity with its signature, and R8
    # keeps it.
    activity_java = read("android/app/src/main/java/" + activity_class.replace(".", "/") + ".java")
    host_methods = re.findall(r'\{"(\w+)", "(\([^"]*\)(?:V|Ljava/lang/String;))"\}',
                              activity_cpp)
    check(len(host_methods) == 13, f"expected the 13 host methods in AndroidActivity.cpp, "
          f"found {len(host_methods)}")
    for name, signature in host_methods:
        parameters = java_parameters(signature)
        answer = "void" if signature.endswith("V") else "String"
        check(declares(activity_java, name, parameters, rf"public\s+{answer}\s+"),
              f"{activity_class} offers no public {answer} {name}({', '.join(parameters)})")
        check(keeps(rules, activity_class, f"{name}({', '.join(parameters)})"),
              f"proguard-rules.pro does not keep {activity_class}.{name}")

    # The classes JNI_OnLoad looks up and the native methods it registers.
    natives = re.findall(r'\{"([\w/]+)",\s*\{const_cast<char\*>\("(\w+)"\),\s*'
                         r'const_cast<char\*>\("([^"]+)"\)', bridge_cpp)
    check(len(natives) >= 2, "no native methods found in NativeBridge.cpp")
    for cls_path, name, signature in natives:
        cls = cls_path.replace("/", ".")
        java = read("src/bridge/android/java/" + cls_path + ".java")
        parameters = java_parameters(signature)
        check(declares(java, name, parameters, r"native\s+"),
              f"{cls} declares no native {name}({', '.join(parameters)})")
        check(keeps(rules, cls, f"native void {name}("),
              f"proguard-rules.pro does not keep the native {cls}.{name}")
    for cls_path in re.findall(r'globalClass\(env, "(com/cushion/[\w/]+)"\)', support_cpp):
        check((repo / "src/bridge/android/java" / (cls_path + ".java")).is_file(),
              f"jniSupport.cpp looks up {cls_path}, which has no source")
        if "NativeTask" in cls_path:
            check(keeps(rules, cls_path.replace("/", "."), "<init>(long)"),
                  "proguard-rules.pro does not keep NativeTask's <init>(long)")

    # Gradle: the game's CMake, the phone's ABIs and SDK levels, versioning, signing.
    check(re.search(r'path\s+"\$\{repoDir\}/CMakeLists.txt"', app_gradle) is not None
          and re.search(r'repoDir\s*=\s*rootProject.file\("\.\."\)', app_gradle) is not None,
          "externalNativeBuild does not point at the repository's CMakeLists.txt")
    for abi in ("arm64-v8a", "armeabi-v7a"):
        check(f'"{abi}"' in app_gradle, f"the ABI {abi} is not built")
    check(re.search(r"\bminSdk\s+21\b", app_gradle) is not None, "minSdk is not 21")
    target = re.search(r"\btargetSdk\s+(\d+)", app_gradle)
    check(target is not None and int(target.group(1)) >= 35, "targetSdk is not a current one")
    check(re.search(r"\bversionCode\s+\d+", app_gradle) is not None
          and re.search(r'\bversionName\s+"[\d.]+"', app_gradle) is not None,
          "the app has no versionCode and versionName")
    check(re.search(r'namespace\s+"com.cushion.game"', app_gradle) is not None,
          "the namespace is not the activity's package")
    check('rootProject.file("keystore.properties")' in app_gradle,
          "release signing is not read from keystore.properties")
    check(re.search(r"^android/keystore\.properties$", gitignore, re.M) is not None,
          "android/keystore.properties is not in .gitignore")
    check('"${repoDir}/src/bridge/android/java"' in app_gradle,
          "the game's Java side (src/bridge/android/java) is not compiled into the app")
    check('"${repoDir}/resources"' in app_gradle, "resources/ is not packed into the assets")
    check('include ":app"' in settings, "settings.gradle does not include the app module")

    # The library SDL's glue loads last is the one the CMake build makes.
    libraries = re.search(r"getLibraries\(\)\s*\{\s*return new String\[\]\s*\{([^}]*)\}",
                          activity_java)
    loaded = re.findall(r'"(\w+)"', libraries.group(1)) if libraries else []
    made = re.search(r"add_library\((\w+) SHARED", app_cmake)
    check(bool(loaded) and made is not None and loaded[-1] == made.group(1),
          f"the activity loads {loaded}, the build makes "
          f"{made.group(1) if made else 'no shared library'}")
    check("SDL2" in loaded, "the activity does not load SDL2")

    return report(problems, checks)


def report(problems, checks):
    for problem in problems:
        print("android project:", problem, file=sys.stderr)
    print(f"{checks - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_project.py REPO")
    sys.exit(main(sys.argv[1]))
