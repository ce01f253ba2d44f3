// A stand-in for the LanguageTool HTTP server, for tests only; never shipped.
//
// Started exactly as the program starts the real server:
//   java -Xmx384m -cp languagetool-server.jar org.languagetool.server.HTTPServer --port N
// It listens on 127.0.0.1 only and reads its script from "standin.properties" in its
// working folder (UTF-8), again for every request, so a test can change its behaviour
// while it runs. Keys:
//   start=serve|exit|idle    serve (default); exit at once with status 1; stay alive
//                            without ever listening
//   start.delay.ms=N         wait before listening
//   rule.1.text=...          the rules, tried in order for each POST /v2/check; a rule
//   rule.1.contains=...      applies when the sent "text" equals `text` and contains
//   rule.1.action=...        `contains` (each when given). action: reply (default), die
//   rule.1.delay.ms=N        (the process ends without answering) or close (the
//   rule.1.status=N          connection is dropped unanswered). The reply has `status`
//   rule.1.body=...          (default 200) and the bytes of `body.file` (a path relative
//   rule.1.body.file=...     to the working folder) or else `body`; without a matching
//                            rule the reply is {"matches":[]}.
// Every POST body received on /v2/check is appended, as received, to "requests.log"
// (one line each, before any delay), and once listening the port is written to
// "standin.ready".
package org.languagetool.server;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.Reader;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.URLDecoder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.HashMap;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.Executors;

public final class HTTPServer {
  private static final Path SCRIPT = Paths.get("standin.properties");
  private static final Path LOG = Paths.get("requests.log");
  private static final Path READY = Paths.get("standin.ready");
  private static final Object LOG_LOCK = new Object();

  public static void main(String[] args) throws Exception {
    int port = -1;
    for (int i = 0; i + 1 < args.length; i++) {
      if (args[i].equals("--port")) port = Integer.parseInt(args[i + 1]);
    }
    if (port < 0) {
      System.err.println("usage: HTTPServer --port N");
      System.exit(2);
    }
    Properties script = loadScript();
    sleep(Long.parseLong(script.getProperty("start.delay.ms", "0")));
    String start = script.getProperty("start", "serve");
    if (start.equals("exit")) System.exit(1);
    if (start.equals("idle")) {
      while (true) Thread.sleep(60_000);
    }

    HttpServer server =
        HttpServer.create(new InetSocketAddress(InetAddress.getByName("127.0.0.1"), port), 50);
    server.createContext("/v2/check", HTTPServer::check);
    server.setExecutor(Executors.newCachedThreadPool());
    server.start();
    Path tmp = Paths.get("standin.ready.tmp");
    Files.writeString(tmp, Integer.toString(server.getAddress().getPort()));
    Files.move(tmp, READY, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
  }

  private static void check(HttpExchange exchange) throws IOException {
    try {
      if (!exchange.getRequestMethod().equals("POST")) {
        answer(exchange, 405, "only POST".getBytes(StandardCharsets.UTF_8));
        return;
      }
      byte[] raw;
      try (InputStream in = exchange.getRequestBody()) {
        raw = in.readAllBytes();
      }
      String body = new String(raw, StandardCharsets.US_ASCII);
      synchronized (LOG_LOCK) {
        Files.writeString(LOG, body + "\n", StandardCharsets.UTF_8, StandardOpenOption.CREATE,
            StandardOpenOption.APPEND);
      }
      String type = exchange.getRequestHeaders().getFirst("Content-Type");
      if (type == null || !type.startsWith("application/x-www-form-urlencoded")) {
        answer(exchange, 400, "form body expected".getBytes(StandardCharsets.UTF_8));
        return;
      }
      String text = form(body).get("text");
      Properties script = loadScript();
      for (int n = 1; hasRule(script, n); n++) {
        String p = "rule." + n + ".";
        String exact = script.getProperty(p + "text");
        String part = script.getProperty(p + "contains");
        if (exact != null && !exact.equals(text)) continue;
        if (part != null && (text == null || !text.contains(part))) continue;
        sleep(Long.parseLong(script.getProperty(p + "delay.ms", "0")));
        String action = script.getProperty(p + "action", "reply");
        if (action.equals("die")) Runtime.getRuntime().halt(3);
        if (action.equals("close")) {
          exchange.close();
          return;
        }
        int status = Integer.parseInt(script.getProperty(p + "status", "200"));
        String file = script.getProperty(p + "body.file");
        byte[] reply = file != null
            ? Files.readAllBytes(Paths.get(file))
            : script.getProperty(p + "body", "").getBytes(StandardCharsets.UTF_8);
        answer(exchange, status, reply);
        return;
      }
      answer(exchange, 200, "{\"matches\":[]}".getBytes(StandardCharsets.UTF_8));
    } catch (RuntimeException | IOException e) {
      e.printStackTrace();
      exchange.close();
    }
  }

  private static void answer(HttpExchange exchange, int status, byte[] body) throws IOException {
    exchange.getResponseHeaders().set("Content-Type", "application/json");
    exchange.sendResponseHeaders(status, body.length == 0 ? -1 : body.length);
    try (OutputStream out = exchange.getResponseBody()) {
      out.write(body);
    }
  }

  private static boolean hasRule(Properties script, int n) {
    String prefix = "rule." + n + ".";
    for (String key : script.stringPropertyNames()) {
      if (key.startsWith(prefix)) return true;
    }
    return false;
  }

  private static Map<String, String> form(String body) {
    Map<String, String> fields = new HashMap<>();
    for (String pair : body.split("&")) {
      int eq = pair.indexOf('=');
      if (eq < 0) continue;
      fields.put(URLDecoder.decode(pair.substring(0, eq), StandardCharsets.UTF_8),
          URLDecoder.decode(pair.substring(eq + 1), StandardCharsets.UTF_8));
    }
    return fields;
  }

  private static Properties loadScript() throws IOException {
    Properties script = new Properties();
    if (Files.exists(SCRIPT)) {
      try (Reader in = new InputStreamReader(Files.newInputStream(SCRIPT), StandardCharsets.UTF_8)) {
        script.load(in);
      }
    }
    return script;
  }

  private static void sleep(long ms) {
    if (ms <= 0) return;
    try {
      Thread.sleep(ms);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }
}
