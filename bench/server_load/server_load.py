#!/usr/bin/env python3
"""A bounded loopback load on the account server: a school's mix of requests from many clients.

Starts build/server/sorvantik-server on 127.0.0.1 (port 0, --admin, a fresh data folder), gives
every client an account of its own and runs the mix (login 10 %, token refresh as a new session
10 %, /auth/status 20 %, a push of 20 rows 60 %) with the harness's request log on, printing the
server's RSS before and after. Then restarts it on the same folder without --admin, as a school
runs it, and runs the mix and, in the same run, the cheapest route (/auth/status) alone. Prints
requests/s, p50/p95/p99 per operation and errors. Then, in the same run: the server's CPU time per 20-row push beside a raw
sqlite3 insert of the same rows in one transaction, and the server's RSS while a client sends a
body announced as 300 MB and one sent in chunks without end. Requests, time and bytes are all
capped; nothing leaves 127.0.0.1.

With --channels N, N more devices of the clients' accounts hold the app's signal channel
(/sync/ws) open through both mixes, as every running app does.

  bench/server_load/server_load.py [--server build-release/server/sorvantik-server]
      [--clients 50] [--processes 4] [--requests 20000] [--seconds 60] [--channels 0] [--push-only]
"""
import argparse
import base64
import http.client
import json
import multiprocessing
import os
import random
import resource
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import uuid

HOST = "127.0.0.1"
MAX_REQUESTS = 200_000
MAX_SECONDS = 600
MAX_CLIENTS = 256
MAX_PROCESSES = 16
MAX_CHANNELS = 1000


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def request(port, method, path, body=None, headers=None, form=False):
    connection = http.client.HTTPConnection(HOST, port, timeout=60)
    try:
        data = None
        all_headers = dict(headers or {})
        if body is not None:
            if form:
                data = body.encode()
                all_headers["Content-Type"] = "application/x-www-form-urlencoded"
            else:
                data = json.dumps(body).encode()
                all_headers["Content-Type"] = "application/json"
        connection.request(method, path, body=data, headers=all_headers)
        answer = connection.getresponse()
        return answer.status, answer.read()
    finally:
        connection.close()


def sign_in(port, email, auth_key, device, label):
    """POST /auth/login as the app sends it: (status, access token or None)."""
    form = urllib.parse.urlencode({"username": email, "password": auth_key, "client_id": device,
                                   "device_label": label}, quote_via=urllib.parse.quote)
    status, body = request(port, "POST", "/auth/login", form, form=True)
    return status, json.loads(body)["access_token"] if status == 200 else None


def class_row(record_id, stamp):
    return {
        "id": record_id, "encrypted_name": "Y2lwaGVy", "encrypted_subject": None, "school_year": "Y2lwaGVy",
        "semester1_oral_weight": 50, "semester2_oral_weight": 50, "semester1_weight": 50,
        "exam_grading_system": "de", "participation_system": "de", "encrypted_room_size": None,
        "color_index": 1, "updated_at": stamp,
    }


class Client:
    def __init__(self, port, admin_port, index):
        self.port = port
        self.device = str(uuid.uuid4())
        self.email = f"last{index}@schule.de"
        self.auth_key = "YmVuY2gta2V5LXh5eg=="
        request(admin_port, "POST", "/admin/accounts",
                {"email": self.email, "salt": "AAECAwQFBgcICQoLDA0ODw==", "auth_key": self.auth_key,
                 "onboarded": True})
        self.counter = 0
        self.token = None
        self.login()
        status, body = self.sync([], None)
        self.watermark = json.loads(body)["watermark"] if status == 200 else None

    def login(self):
        status, token = sign_in(self.port, self.email, self.auth_key, self.device, "Linux (Last)")
        if status == 200:
            self.token = token
        return status

    def bearer(self):
        return {"Authorization": f"Bearer {self.token}"}

    def refresh(self):
        status, _ = request(self.port, "POST", "/auth/sessions/spawn", {"label": "Web"}, self.bearer())
        return status

    def status(self):
        status, _ = request(self.port, "GET", "/auth/status", None, self.bearer())
        return status

    def sync(self, mutations, watermark):
        envelope = {"client_id": self.device, "watermark": watermark, "cursor": None, "mutations": mutations,
                    "format_version": 8, "schema_version": "17", "app_version": "1.0.0"}
        return request(self.port, "POST", "/sync/", envelope, self.bearer())

    def mutations20(self):
        stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime()) + ".000000Z"
        mutations = []
        for _ in range(20):
            self.counter += 1
            record_id = uuid.uuid4().hex
            clock = f"{stamp}_{self.counter % 10000:04d}_{self.device}"
            row = class_row(record_id, stamp[:23] + "Z")
            mutations.append({"id": uuid.uuid4().hex, "table_name": "school_classes", "record_id": record_id,
                              "operation_type": "UPSERT", "payload": row,
                              "fields": {k: clock for k in row if k not in ("id", "updated_at")}, "base": {}})
        return mutations

    def push20(self):
        status, body = self.sync(self.mutations20(), self.watermark)
        if status == 200:
            self.watermark = json.loads(body).get("watermark", self.watermark)
        return status


def open_channels(port, clients, count):
    """`count` devices spread over the clients' accounts, each signed in and holding its signal
    channel open; gives the sockets (the server only ever sends them a sync frame now and then)."""
    sockets = []
    for index in range(count):
        owner = clients[index % len(clients)]
        device = str(uuid.uuid4())
        status, token = sign_in(port, owner.email, owner.auth_key, device, "Linux (Kanal)")
        if status != 200:
            raise RuntimeError(f"channel device sign-in: HTTP {status}")
        status, body = request(port, "POST", "/sync/ws-ticket", None, {"Authorization": f"Bearer {token}"})
        if status != 200:
            raise RuntimeError(f"ticket: HTTP {status}")
        ticket = json.loads(body)["ticket"]
        connection = socket.create_connection((HOST, port), timeout=10)
        key = base64.b64encode(os.urandom(16)).decode()
        connection.sendall((f"GET /sync/ws?client_id={device}&ticket={ticket} HTTP/1.1\r\nHost: {HOST}:{port}\r\n"
                            f"Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                            f"Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            piece = connection.recv(4096)
            if not piece:
                break
            head += piece
        if not head.startswith(b"HTTP/1.1 101"):
            raise RuntimeError(f"channel refused: {head[:80]!r}")
        sockets.append(connection)
    return sockets


def close_channels(sockets):
    for connection in sockets:
        connection.close()


MIX = [("login", 10, Client.login), ("refresh", 10, Client.refresh), ("status", 20, Client.status),
       ("push20", 60, Client.push20)]
EXPECTED = {"login": 200, "refresh": 200, "status": 200, "push20": 200}


def run_threads(clients, operations, budget, deadline):
    """One thread per client until the budget or the deadline runs out: (timings, errors)."""
    timings = {name: [] for name in operations}
    errors = {name: 0 for name in operations}
    lock = threading.Lock()
    left = [budget]
    weights = [weight for _, weight, _ in operations.values()]
    names = list(operations)

    def worker(client):
        rng = random.Random(client.device)
        while time.monotonic() < deadline:
            with lock:
                if left[0] <= 0:
                    return
                left[0] -= 1
            name = rng.choices(names, weights)[0]
            started = time.perf_counter()
            try:
                status = operations[name][2](client)
            except OSError:
                status = 0
            elapsed = time.perf_counter() - started
            with lock:
                timings[name].append(elapsed)
                if status != EXPECTED[name]:
                    errors[name] += 1

    threads = [threading.Thread(target=worker, args=(client,)) for client in clients]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return timings, errors


def run_load(clients, operations, budget, seconds, processes):
    """The clients spread over several processes, so that one interpreter's lock does not bound the
    load (nor add its waits to the times); the budget is shared out. Gives (wall, timings, errors)
    and leaves each client's token and watermark as its process left them."""
    processes = max(1, min(processes, len(clients)))
    started = time.perf_counter()
    deadline = time.monotonic() + seconds
    if processes == 1:
        timings, errors = run_threads(clients, operations, budget, deadline)
        return time.perf_counter() - started, timings, errors
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    groups = [clients[i::processes] for i in range(processes)]
    shares = [budget // processes + (1 if i < budget % processes else 0) for i in range(processes)]
    context = multiprocessing.get_context("fork")
    results = context.Queue()

    def child(index):
        timings, errors = run_threads(groups[index], operations, shares[index], deadline)
        states = [(c.token, c.watermark, c.counter) for c in groups[index]]
        results.put((index, timings, errors, states))

    children = [context.Process(target=child, args=(i,)) for i in range(processes)]
    for process in children:
        process.start()
    timings = {name: [] for name in operations}
    errors = {name: 0 for name in operations}
    for _ in children:
        index, part_timings, part_errors, states = results.get(timeout=seconds + 120)
        for name in operations:
            timings[name] += part_timings[name]
            errors[name] += part_errors[name]
        for client, (token, watermark, counter) in zip(groups[index], states):
            client.token, client.watermark, client.counter = token, watermark, counter
    for process in children:
        process.join()
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    spent = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    # Whether the clients could have sent more: their CPU beside what they had.
    print(f"  (client processes: {spent:.1f} s CPU in {wall:.1f} s, {spent / wall:.1f} cores)")
    return wall, timings, errors


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] * 1000 if ordered else 0.0


def report(title, wall, timings, errors):
    total = sum(len(values) for values in timings.values())
    print(f"{title}: {total} requests in {wall:.1f} s = {total / wall:.0f} requests/s, "
          f"errors {sum(errors.values())}")
    for name, values in timings.items():
        if values:
            print(f"  {name:8s} n={len(values):6d}  p50 {percentile(values, .5):7.1f} ms  "
                  f"p95 {percentile(values, .95):7.1f} ms  p99 {percentile(values, .99):7.1f} ms  "
                  f"errors {errors[name]}")


def raw_insert_cpu(clients, pushes):
    """CPU seconds per transaction of 20 rows written straight into SQLite (the server's table and
    journal mode), the same rows a push carries."""
    with tempfile.TemporaryDirectory() as folder:
        database = sqlite3.connect(os.path.join(folder, "raw.sqlite"), isolation_level=None)
        database.execute("PRAGMA journal_mode=WAL")
        database.execute("CREATE TABLE sync_records (account_id TEXT NOT NULL, table_name TEXT NOT NULL,"
                         " record_id TEXT NOT NULL, row_json TEXT, clocks_json TEXT NOT NULL,"
                         " deleted INTEGER NOT NULL, deleted_hlc TEXT, seq BIGINT NOT NULL,"
                         " PRIMARY KEY (account_id, table_name, record_id))")
        database.execute("CREATE INDEX sync_records_by_seq ON sync_records (account_id, seq)")
        batches = [clients[i % len(clients)].mutations20() for i in range(pushes)]
        started = time.process_time()
        seq = 0
        for index, batch in enumerate(batches):
            database.execute("BEGIN IMMEDIATE")
            for mutation in batch:
                seq += 1
                database.execute("INSERT OR REPLACE INTO sync_records VALUES (?, ?, ?, ?, ?, 0, NULL, ?)",
                                 (clients[index % len(clients)].email, mutation["table_name"],
                                  mutation["record_id"], json.dumps(mutation["payload"]),
                                  json.dumps(mutation["fields"]), seq))
            database.execute("COMMIT")
        spent = time.process_time() - started
        database.close()
    return spent / pushes


def push_cpu(server, clients, pushes):
    """The server's CPU seconds per 20-row push, the pushes spread over the clients."""
    errors = [0]
    lock = threading.Lock()
    share = [pushes // len(clients) + (1 if i < pushes % len(clients) else 0) for i in range(len(clients))]

    def worker(client, count):
        for _ in range(count):
            if client.push20() != 200:
                with lock:
                    errors[0] += 1

    before = cpu_seconds(server.pid)
    threads = [threading.Thread(target=worker, args=(client, count)) for client, count in zip(clients, share)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return (cpu_seconds(server.pid) - before) / pushes, errors[0]


def print_push_cpu(server, clients, budget):
    pushes = max(1, min(budget, 2000))
    ours, errors = push_cpu(server, clients, pushes)
    raw = raw_insert_cpu(clients, pushes)
    print(f"CPU per 20-row push ({pushes} pushes): server {ours * 1000:.2f} ms (errors {errors}), "
          f"raw sqlite3 insert of the same rows in one transaction {raw * 1000:.2f} ms")


def upload_rss(server, port, token, chunked, cap_bytes):
    """The server's highest RSS while one client sends up to cap_bytes of a body it announced as
    300 MB (or sends in chunks without end), and the RSS just before."""
    idle = rss_kib(server.pid)
    highest = [idle]
    sending = [True]

    def watch():
        while sending[0]:
            highest[0] = max(highest[0], rss_kib(server.pid))
            time.sleep(0.01)

    watcher = threading.Thread(target=watch)
    watcher.start()
    sent = 0
    piece = b"x" * 65536
    connection = socket.create_connection((HOST, port), timeout=10)
    try:
        head = f"POST /sync/ HTTP/1.1\r\nHost: {HOST}\r\nAuthorization: Bearer {token}\r\n"
        head += "Content-Type: application/json\r\n"
        head += "Transfer-Encoding: chunked\r\n\r\n" if chunked else "Content-Length: 300000000\r\n\r\n"
        connection.sendall(head.encode())
        while sent < cap_bytes:
            data = b"10000\r\n" + piece + b"\r\n" if chunked else piece
            connection.sendall(data)
            sent += len(piece)
    except OSError:
        pass
    finally:
        connection.close()
        time.sleep(0.2)
        sending[0] = False
        watcher.join()
    return idle, highest[0], sent


def start_server(binary, data, admin):
    arguments = [binary, "--listen", HOST, "--port", "0", "--data-dir", data] + (["--admin"] if admin else [])
    server = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    ports = json.loads(server.stdout.readline())
    # For a profiler to attach to.
    print(f"server pid {server.pid}{' (with --admin)' if admin else ''}", flush=True)
    return server, ports["port"], ports.get("admin_port")


def stop_server(server):
    server.terminate()
    server.wait(10)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", default="build/server/sorvantik-server")
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--requests", type=int, default=20_000)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--processes", type=int, default=4,
                        help="client processes the clients are spread over (one Python process tops out near 1,000 requests/s)")
    parser.add_argument("--channels", type=int, default=0,
                        help="signal channels held open by further devices of the clients' accounts during the mixes")
    parser.add_argument("--push-only", action="store_true",
                        help="only the CPU per 20-row push beside the raw insert, on a fresh data folder (no mixes, "
                             "no uploads); a second passes between the sign-ins and the pushes, for a profiler to attach")
    arguments = parser.parse_args()
    clients = max(1, min(arguments.clients, MAX_CLIENTS))
    budget = max(1, min(arguments.requests, MAX_REQUESTS))
    seconds = max(1.0, min(arguments.seconds, MAX_SECONDS))
    processes = max(1, min(arguments.processes, MAX_PROCESSES))
    channels = max(0, min(arguments.channels, MAX_CHANNELS))
    mix = {name: (name, w, f) for name, w, f in MIX}
    only_status = {"status": ("status", 1, Client.status)}

    with tempfile.TemporaryDirectory() as data:
        print(f"server {arguments.server}, {clients} clients in {processes} processes, at most {budget} requests "
              f"and {seconds:.0f} s per phase, {channels} signal channels open; "
              f"load: {os.getloadavg()[0]:.1f} (shared machine)")
        # With the harness's listener: the accounts, and the request log's cost in memory.
        server, port, admin_port = start_server(arguments.server, data, True)
        try:
            rss_start = rss_kib(server.pid)
            pool = [Client(port, admin_port, i) for i in range(clients)]
            if arguments.push_only:
                stop_server(server)
                server, port, _ = start_server(arguments.server, data, False)
                for client in pool:
                    client.port = port
                    client.login()
                time.sleep(1)
                print_push_cpu(server, pool, budget)
                return
            held = open_channels(port, pool, channels)
            wall, timings, errors = run_load(pool, mix, budget, seconds, processes)
            close_channels(held)
            report("mix with --admin (request log on)", wall, timings, errors)
            rss_after = rss_kib(server.pid)
            # The server hands its workers' freed memory back a second after a burst.
            time.sleep(2)
            print(f"server RSS with --admin: start {rss_start / 1024:.1f} MiB, after "
                  f"{sum(len(v) for v in timings.values())} requests {rss_after / 1024:.1f} MiB, "
                  f"2 s later {rss_kib(server.pid) / 1024:.1f} MiB")
        finally:
            stop_server(server)

        # As a school runs it: the same data folder, no harness.
        server, port, _ = start_server(arguments.server, data, False)
        try:
            for client in pool:
                client.port = port
                client.login()
            held = open_channels(port, pool, channels)
            wall, timings, errors = run_load(pool, mix, budget, seconds, processes)
            report("mix", wall, timings, errors)
            close_channels(held)
            wall, timings, errors = run_load(pool, only_status, budget, seconds, processes)
            report("status alone (the cheapest route)", wall, timings, errors)

            print_push_cpu(server, pool, budget)

            for chunked in (False, True):
                idle, highest, sent = upload_rss(server, port, pool[0].token, chunked, 300_000_000)
                kind = "chunked without end" if chunked else "announced 300 MB"
                print(f"upload {kind}: client got {sent / 1e6:.1f} MB out; server RSS idle {idle / 1024:.1f} MiB, "
                      f"highest while sending {highest / 1024:.1f} MiB")
        finally:
            stop_server(server)


if __name__ == "__main__":
    sys.exit(main())
