import { useEffect } from 'react';
import { Link } from '@tanstack/react-router';
import { handOverFirstCatPicture } from '@/core/desktop/firstPictureMarkup';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { useDocumentLanguage } from '@/core/i18n/useDocumentLanguage';
import { windowHomePath } from './home';

interface ProblemPageProps {
  testId: string;
  heading: string;
  text: string;
  button: string;
  buttonClassName?: string;
}

function ProblemPage({ testId, heading, text, button, buttonClassName }: ProblemPageProps) {
  // Home is the window's own page: the preference window never gets the cat.
  const home = windowHomePath();
  useDocumentLanguage('en');
  // In the cat window's document the first cat picture would lie over this page.
  useEffect(() => handOverFirstCatPicture(null), []);
  // The cat window's rule clears the background of whatever lies right under the root, so the
  // console's background is drawn one level down (as the console's layout draws it on its main
  // area): else the page's colours would stand on the desktop or a browser's white.
  return (
    <div>
      <div className="flex min-h-screen flex-col items-center justify-center bg-background p-4 text-foreground" data-testid={testId}>
        <div className="flex flex-col items-center">
          <h1 className="text-6xl font-bold md:text-8xl">{heading}</h1>
          <p className="text-2xl font-bold">Oops!</p>
        </div>
        <p className="text-center text-muted-foreground">{text}</p>
        <ConsoleButton asChild className={buttonClassName}>
          <Link to={home}>{button}</Link>
        </ConsoleButton>
      </div>
    </div>
  );
}

export function NotFoundPage() {
  return (
    <ProblemPage
      testId="not-found"
      heading="404"
      text="The page you are looking for was not found."
      button="Go Back"
      buttonClassName="mt-4"
    />
  );
}

export function ErrorPage() {
  return <ProblemPage testId="error-component" heading="Error" text="Something went wrong. Please try again." button="Go Home" />;
}
