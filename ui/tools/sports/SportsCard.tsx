import type { ReactNode } from "react";
import type { CardBodyProps } from "../cardBodyProps.ts";
import { openWebAddress } from "../media/links.ts";
import { Picture } from "../media/Picture.tsx";
import { useLookup } from "../media/useLookup.ts";
import { lookUpSports } from "./sportsLookup.ts";
import type { League, Match, Player, Team } from "./sportsRecords.ts";
import {
  athleteEmoji,
  groupedNumber,
  initials,
  NOT_FOUND_TEXT,
  sportEmoji,
} from "./sportsText.ts";
import { sportsMemo, sportsSearch } from "./sportsWindow.ts";

const open = (address: string) =>
  void openWebAddress(address, { failure: "Unable to open that link." });

function Tile({ emoji, text }: { emoji: string; text: string }) {
  return (
    <div
      aria-hidden="true"
      className="flex h-20 w-20 shrink-0 flex-col items-center justify-center rounded-xl bg-indigo-100 font-bold text-indigo-900 dark:bg-indigo-950 dark:text-indigo-100"
    >
      <span className="text-2xl">{emoji}</span>
      <span className="text-sm">{text}</span>
    </div>
  );
}

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rounded-lg bg-slate-100 p-2 dark:bg-slate-800">
      <dt className="text-xs text-slate-500 dark:text-slate-400">{label}</dt>
      <dd className="font-semibold">{children || "N/A"}</dd>
    </div>
  );
}

function LinkButton({ label, address }: { label: string; address: string }) {
  if (address.trim() === "") return null;
  return (
    <button
      type="button"
      className="btn-secondary"
      onClick={() => open(address)}
    >
      {label}
    </button>
  );
}

function Overview({ title, text }: { title: string; text: string }) {
  if (text === "") return null;
  return (
    <section>
      <h5 className="font-semibold">{title}</h5>
      <p className="line-clamp-6 whitespace-pre-line text-sm">{text}</p>
    </section>
  );
}

function TeamView({ team, locale }: { team: Team; locale: string }) {
  const shortName = team.strTeamShort || team.strTeam;
  return (
    <div className="space-y-3" data-sports-team>
      <div className="flex items-center gap-3">
        <Picture
          sources={[team.strTeamBadge, team.strTeamLogo, team.strTeamBanner]}
          alt={`${team.strTeam} badge`}
          className="h-20 w-20 shrink-0 object-contain"
          fallback={
            <Tile
              emoji={sportEmoji(team.strSport)}
              text={shortName.slice(0, 3).toUpperCase()}
            />
          }
        />
        <div>
          <p className="text-xs font-semibold uppercase text-slate-500">
            {team.strSport} Team
          </p>
          <h4 className="text-lg font-bold">
            {team.strTeam}
            {team.strTeamShort ? ` (${team.strTeamShort})` : ""}
          </h4>
          <p className="text-sm">{team.strLeague}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <Fact label="Founded">{team.intFormedYear}</Fact>
        <Fact label="Country">{team.strCountry}</Fact>
        <Fact label="Stadium Venue">
          {[team.strStadium, team.strStadiumLocation]
            .filter(Boolean)
            .join(", ")}
          {team.intStadiumCapacity ? (
            <span className="block text-xs font-normal">
              Capacity: {groupedNumber(team.intStadiumCapacity, locale)}{" "}
              spectators
            </span>
          ) : null}
        </Fact>
      </dl>
      <Overview title="Overview" text={team.strDescriptionEN} />
      <div className="flex flex-wrap gap-2">
        <LinkButton label="Website" address={team.strWebsite} />
        <LinkButton label="YouTube" address={team.strYoutube} />
      </div>
    </div>
  );
}

function PlayerView({ player }: { player: Player }) {
  return (
    <div className="space-y-3" data-sports-player>
      <div className="flex items-center gap-3">
        <Picture
          sources={[player.strCutout, player.strThumb]}
          alt={player.strPlayer}
          className="h-20 w-20 shrink-0 rounded-xl object-cover"
          fallback={
            <Tile
              emoji={athleteEmoji(player.strSport)}
              text={initials(player.strPlayer)}
            />
          }
        />
        <div>
          <p className="text-xs font-semibold uppercase text-slate-500">
            {player.strSport} Athlete
          </p>
          <p className="text-sm">{player.strPosition}</p>
          <h4 className="text-lg font-bold">{player.strPlayer}</h4>
          <p className="text-sm">{player.strTeam}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <Fact label="Nationality">{player.strNationality}</Fact>
        <Fact label="Date of Birth">{player.dateBorn}</Fact>
        <Fact label="Physical Profile">
          <span className="block">Height: {player.strHeight || "N/A"}</span>
          <span className="block">Weight: {player.strWeight || "N/A"}</span>
        </Fact>
      </dl>
      <Overview title="Biography" text={player.strDescriptionEN} />
    </div>
  );
}

function LeagueView({ league }: { league: League }) {
  return (
    <div className="space-y-3" data-sports-league>
      <div className="flex items-center gap-3">
        <Picture
          sources={[league.strBadge, league.strLogo, league.strBanner]}
          alt={`${league.strLeague} badge`}
          className="h-20 w-20 shrink-0 object-contain"
          fallback={
            <Tile
              emoji={sportEmoji(league.strSport)}
              text={initials(league.strLeague)}
            />
          }
        />
        <div>
          <p className="text-xs font-semibold uppercase text-slate-500">
            {league.strSport} League
          </p>
          <h4 className="text-lg font-bold">
            {league.strLeague}
            {league.strLeague2 ? ` (${league.strLeague2})` : ""}
          </h4>
          <p className="text-sm">{league.strCountry}</p>
        </div>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <Fact label="Founded">{league.intFormedYear}</Fact>
        <Fact label="Current Season">{league.strCurrentSeason}</Fact>
      </dl>
      <Overview title="Overview" text={league.strDescriptionEN} />
      <LinkButton label="Official Website" address={league.strWebsite} />
    </div>
  );
}

function MatchView({ match }: { match: Match }) {
  const scored = match.intHomeScore !== null && match.intAwayScore !== null;
  const live = match.strStatus === "Live";
  return (
    <div className="space-y-3" data-sports-match>
      <p className="text-center text-sm font-semibold">{match.strLeague}</p>
      <div className="grid grid-cols-3 items-center gap-2 text-center">
        <div>
          <span aria-label="Home">🏟</span>
          <p className="font-bold">{match.strHomeTeam}</p>
        </div>
        <div>
          {scored ? (
            <>
              <p className="text-2xl font-bold tabular-nums">
                {match.intHomeScore} - {match.intAwayScore}
              </p>
              <p className={live ? "animate-pulse text-red-600" : ""}>
                {live ? "Live" : "Full Time"}
              </p>
            </>
          ) : (
            <>
              <p className="text-2xl font-bold">VS</p>
              <p className="text-sm">{match.strStatus}</p>
            </>
          )}
        </div>
        <div>
          <span aria-label="Away">✈</span>
          <p className="font-bold">{match.strAwayTeam}</p>
        </div>
      </div>
      <p className="text-sm">
        Match Date: {match.dateEvent || "TBA"} @ {match.strTime || "TBA"}
      </p>
      <p className="text-sm">Venue: {match.strVenue || "TBA"}</p>
      <LinkButton label="Watch Highlights" address={match.strVideo} />
    </div>
  );
}

/** The sports card: the team, player, league or match the prompt names. */
export default function SportsCard({ prompt, language }: CardBodyProps) {
  const result = useLookup(sportsMemo, prompt, (attempt) =>
    lookUpSports(prompt, { search: sportsSearch, attempt }),
  );
  if (!result)
    return (
      <p role="status" className="text-sm text-slate-500" data-sports-loading>
        Syncing Arena Uplink...
      </p>
    );
  if (result.type === "not_found")
    return (
      <div className="space-y-2 text-center" data-sports-result="not_found">
        <p aria-hidden="true" className="text-4xl">
          🚫
        </p>
        <p className="font-bold">Sports Item Not Found</p>
        <p className="text-sm">{NOT_FOUND_TEXT}</p>
      </div>
    );
  return (
    <div className="space-y-3" data-sports-result={result.type}>
      <p className="text-xs font-semibold text-indigo-700 dark:text-indigo-300">
        Resolved: {result.label}
      </p>
      {result.type === "team" ? (
        <TeamView team={result.team} locale={language} />
      ) : null}
      {result.type === "player" ? <PlayerView player={result.player} /> : null}
      {result.type === "league" ? <LeagueView league={result.league} /> : null}
      {result.type === "match" ? <MatchView match={result.match} /> : null}
    </div>
  );
}
