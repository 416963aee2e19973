import { act, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { StillnessStage } from "./StillnessStage.tsx";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** The overlay's part: a failure lasts a second, then movement counts again. */
function Harness(props: { onMoved: () => void; onPass: () => void }) {
  const [failed, setFailed] = useState(false);
  return (
    <StillnessStage
      failed={failed}
      onPass={props.onPass}
      onMoved={() => {
        props.onMoved();
        setFailed(true);
        setTimeout(() => setFailed(false), 1000);
      }}
    />
  );
}

/** Each second's step is scheduled after the previous one renders. */
const seconds = (n: number) => {
  for (let i = 0; i < n; i++) act(() => vi.advanceTimersByTime(1_000));
};
const left = () =>
  screen.getByText(/^\d+s$/).getAttribute("data-stillness-left");
const move = (times: number) =>
  act(() => {
    for (let i = 0; i < times; i++)
      window.dispatchEvent(new Event("pointermove"));
  });

test("a stream of movement fails once per second and restarts the count at 10", () => {
  const onMoved = vi.fn();
  const onPass = vi.fn();
  render(<Harness onMoved={onMoved} onPass={onPass} />);
  seconds(9);
  expect(left()).toBe("1");
  move(500);
  expect(onMoved).toHaveBeenCalledTimes(1);
  expect(left()).toBe("10");
  seconds(1);
  move(3);
  expect(onMoved).toHaveBeenCalledTimes(2);
  seconds(1);
  // Still: ten seconds pass the stage.
  seconds(10);
  expect(onPass).toHaveBeenCalledTimes(1);
});
