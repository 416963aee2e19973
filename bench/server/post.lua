-- wrk: POST one chat turn with the bearer token from the environment.
wrk.method = "POST"
wrk.body = '{"messages":[{"role":"user","content":"Hello there"}]}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("BENCH_TOKEN")
