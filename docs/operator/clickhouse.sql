-- The analytics table the game inserts into (analyticsFormat "clickhouse", analyticsTable
-- "trailhaul.events"), and the first questions an operator asks of it. Checked on ClickHouse 18.16
-- (Debian 12); newer servers take it as it stands. Run it with
--   clickhouse-client --multiquery < docs/operator/clickhouse.sql

CREATE DATABASE IF NOT EXISTS trailhaul;

-- One row per event. The game may send a batch again (a crash between the server's answer and
-- the removal from the phone's queue): the rows then share their event_id, and ReplacingMergeTree
-- keeps one of them once the parts merge. Queries that count read FINAL, which merges at read
-- time, so a batch sent twice counts once at any moment.
CREATE TABLE IF NOT EXISTS trailhaul.events
(
    event_id String,         -- installation id and queue number: unique per event
    channel String,          -- 'mobile' (start-up login) or 'game' (the ad layer's events)
    name String,             -- 'login', 'ad_event'
    user_id String,          -- the id the client reports ('Trailhaul_Android' on every phone for logins)
    device_id String,        -- the installation's device id: tells players apart
    params String,           -- the event's parameters, a JSON object of texts
    user_properties String,  -- the user's properties, a JSON object of texts
    time DateTime('UTC')     -- when the game recorded the event
)
ENGINE = ReplacingMergeTree
PARTITION BY toYYYYMM(time)
ORDER BY event_id;

-- Daily players: installations that started the game, per day (UTC).
SELECT toDate(time) AS day, uniqExact(device_id) AS players
FROM trailhaul.events FINAL
WHERE name = 'login'
GROUP BY day
ORDER BY day;

-- Ad shows by network: the interstitials the game showed, per network and placement.
SELECT visitParamExtractString(params, 'network') AS network,
       visitParamExtractString(params, 'placement') AS placement,
       count() AS shows
FROM trailhaul.events FINAL
WHERE name = 'ad_event' AND visitParamExtractString(params, 'action') = 'show'
GROUP BY network, placement
ORDER BY shows DESC;

-- Rewarded videos finished, per day and network. The game reports ad events of type 'rewarded'
-- with action 'finish' only once its ad layer sends them; today it reports interstitial shows
-- alone, and this query then returns no rows.
SELECT toDate(time) AS day, visitParamExtractString(params, 'network') AS network, count() AS finished
FROM trailhaul.events FINAL
WHERE name = 'ad_event'
  AND visitParamExtractString(params, 'type') = 'rewarded'
  AND visitParamExtractString(params, 'action') = 'finish'
GROUP BY day, network
ORDER BY day, network;
