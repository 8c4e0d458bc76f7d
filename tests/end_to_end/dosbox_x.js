// The DOSBox suite's runs under DOSBox-X, as the npm package "emulators"
// builds it for WebAssembly, headless under Node: the files of ROOT/C are
// drive C, a mounted directory, and its ALL.BAT runs; then every file of
// drive C is written back to ROOT/C, as DOSBox would have left it there,
// and those the run removed are removed. Ends with status 0 when the batch
// came to its end within SECONDS, 124 when it did not (as timeout(1) does).
// Usage: node dosbox_x.js ROOT SECONDS; EMULATORS is the folder the package
// was installed into (npm install --prefix EMULATORS emulators@8.4.2).
"use strict";
const fs = require("fs");
const path = require("path");

const [root, seconds] = process.argv.slice(2);
require(path.join(process.env.EMULATORS, "node_modules", "emulators"));
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(process.env.EMULATORS, "node_modules", "emulators", "dist") + "/";

const drive = path.join(root, "C");
const finished = "FINISHED.TXT";

// Drive C's files, and its directories, which the emulator is given only
// by the files in them: an empty one is made by MD before the batch runs.
function filesUnder(dir, prefix, directories) {
    const found = [];
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const host = path.join(dir, entry.name);
        const name = `${prefix}/${entry.name}`;
        if (entry.isDirectory()) {
            directories.push(name);
            found.push(...filesUnder(host, name, directories));
        } else {
            found.push({ path: name, contents: new Uint8Array(fs.readFileSync(host)) });
        }
    }
    return found;
}

function configuration(directories) {
    const made = directories.map((name) => "MD " + name.replace(/^C/, "C:").replace(/\//g, "\\") + " >NUL");
    return ["[dosbox]", "memsize=4", "[cpu]", "core=normal", "cycles=max", "[autoexec]",
        "mount c C", "c:", ...made, "CALL ALL.BAT", `ECHO done>C:\\${finished}`, ""].join("\n");
}

function namesIn(node, prefix, into) {
    for (const child of node.nodes || []) {
        const name = `${prefix}/${child.name}`;
        if (child.nodes === null) into.files.push(name);
        else {
            into.directories.push(name);
            namesIn(child, name, into);
        }
    }
    return into;
}

async function main() {
    const directories = [];
    const given = filesUnder(drive, "C", directories);
    const ci = await emulators.dosboxXNode([
        ...given, { dosboxConf: configuration(directories), jsdosConf: { version: "8" } }]);
    const deadline = Date.now() + Number(seconds) * 1000;
    let done = false;
    while (!done && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        const tree = await ci.fsTree();
        const c = (tree.nodes || []).find((node) => node.name === "C");
        done = c !== undefined && (c.nodes || []).some((node) => node.name === finished);
    }
    const tree = await ci.fsTree();
    const c = (tree.nodes || []).find((node) => node.name === "C") || { nodes: [] };
    const left = namesIn(c, "C", { files: [], directories: [] });
    for (const directory of left.directories) fs.mkdirSync(path.join(root, directory), { recursive: true });
    for (const file of left.files) {
        if (file === `C/${finished}`) continue;
        fs.writeFileSync(path.join(root, file), await ci.fsReadFile(file));
    }
    const kept = new Set(left.files);
    for (const file of given) {
        if (!kept.has(file.path)) fs.rmSync(path.join(root, file.path), { force: true });
    }
    ci.exit();
    process.exit(done ? 0 : 124);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
