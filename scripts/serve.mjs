// Serves a folder on the loopback address (scripts/web serve, and the browser test).
//   node scripts/serve.mjs DIR [PORT [HOST]]   PORT 0 picks a free one; HOST defaults to 127.0.0.1
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
};

export function serve(dir, port = 0, host = "127.0.0.1") {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
      // Only files inside the folder: no way out through "..".
      const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error("outside"), { code: "ENOENT" });
      if (!(await stat(file)).isFile()) throw Object.assign(new Error("not a file"), { code: "ENOENT" });
      const body = await readFile(file);
      res.writeHead(200, {
        "Content-Type": TYPES[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      res.end(body);
    } catch (e) {
      res.writeHead(e.code === "ENOENT" || e.code === "ENOTDIR" ? 404 : 500, { "Content-Type": "text/plain" });
      res.end(e.code === "ENOENT" || e.code === "ENOTDIR" ? "not found\n" : "error\n");
    }
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => ok(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port = "8080", host = "127.0.0.1"] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port)) {
    console.error("usage: node scripts/serve.mjs DIR [PORT [HOST]]");
    process.exit(2);
  }
  const server = await serve(dir, Number(port), host);
  const { port: p } = server.address();
  const shown = host === "0.0.0.0" ? "<this machine's address>" : host;
  console.log(`Brimvolt: open http://${shown}:${p}/ in a browser`);
}
